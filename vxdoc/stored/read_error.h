#pragma once
// The failure of reading a stored document: what is wrong and where ("l[2].cmts[0]: ...").
#include <stdexcept>
#include <string>

class DocReadError : public std::runtime_error {
 public:
  explicit DocReadError(const std::string &problem) : std::runtime_error(problem), problem_(problem) {}

  /// Puts the key (and index) of an enclosing line map in front of the place.
  void prependPlace(const std::string &segment) {
    place_ = place_.empty() ? segment : segment + "." + place_;
    text_ = place_ + ": " + problem_;
  }
  const char *what() const noexcept override { return place_.empty() ? problem_.c_str() : text_.c_str(); }

 private:
  std::string problem_, place_, text_;
};
