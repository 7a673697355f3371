#pragma once
// A requester's generation, for answers that come back later from another thread: a request
// carries a stamp of the generation it was made at, and its answer counts only while that is
// still the holder's generation. Renewing it (the text changed) or the holder going drops every
// older request, without the answering side ever touching the holder.
#include <atomic>
#include <memory>

class GenTicket {
 public:
  /// What a request carries: safe to read from any thread, after the holder is gone too.
  class Stamp {
   public:
    bool current() const { return gen_->load() == at_; }

   private:
    friend class GenTicket;
    Stamp(std::shared_ptr<const std::atomic<int>> gen, int at) : gen_(std::move(gen)), at_(at) {}
    std::shared_ptr<const std::atomic<int>> gen_;
    int at_;
  };

  GenTicket() = default;
  ~GenTicket() { ++*gen_; }
  GenTicket(const GenTicket &) = delete;
  GenTicket &operator=(const GenTicket &) = delete;

  /// Starts a new generation: every stamp taken before no longer counts.
  void renew() { ++*gen_; }
  Stamp stamp() const { return {gen_, gen_->load()}; }

 private:
  std::shared_ptr<std::atomic<int>> gen_ = std::make_shared<std::atomic<int>>(0);
};
