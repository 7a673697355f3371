#pragma once
// Decides which gesture recogniser gets a pointer when several compete for it.
//
// Every recogniser interested in a press adds itself to the press's arena while the press is
// dispatched; the host closes the arena after the dispatch. The first member that claims the
// pointer (resolve accepted) wins it and every other member is rejected. A member that gives up
// (resolve rejected) leaves; when one member is left in a closed arena, it wins. On release the
// host sweeps the arena: the first member still in it wins, unless a member holds the arena
// (a double-tap recogniser waiting for the second tap), which delays the sweep until released.
#include <map>
#include <vector>

class GestureArenaMember {
 public:
  virtual ~GestureArenaMember() = default;
  /// This member won `pointer`.
  virtual void acceptGesture(int pointer) = 0;
  /// This member lost `pointer` (another one won, or it gave up).
  virtual void rejectGesture(int pointer) = 0;
};

class GestureArena {
 public:
  static GestureArena &g();

  /// Adds `m` to the arena of `pointer`, opening the arena on first use.
  void add(int pointer, GestureArenaMember *m);
  /// No further members may join; resolves at once when one member or an eager winner is there.
  void close(int pointer);
  /// The pointer was released: the first member wins unless the arena is held.
  void sweep(int pointer);
  /// Delays the sweep of `pointer` until release().
  void hold(int pointer);
  void release(int pointer);
  /// `m` claims (accepted) or gives up (rejected) `pointer`. Claims in an arena that is still
  /// open wait for close(); the first such claim wins there.
  void resolve(int pointer, GestureArenaMember *m, bool accepted);
  /// Forgets `m` in every arena without calling it (it is being destroyed).
  void removeMember(GestureArenaMember *m);
  /// Whether `pointer` has an undecided arena.
  bool contains(int pointer) const { return arenas_.count(pointer) > 0; }

 private:
  struct Arena {
    std::vector<GestureArenaMember *> members;
    bool open = true;
    bool held = false;
    bool pendingSweep = false;
    GestureArenaMember *eagerWinner = nullptr;
  };
  void tryToResolve(int pointer);
  void resolveInFavorOf(int pointer, GestureArenaMember *winner);
  /// Tells `members` (taken out of a decided arena) that `winner` won: the winner first when
  /// `winnerFirst`, else last. A member destroyed by an earlier one's callback is skipped.
  void tell(int pointer, std::vector<GestureArenaMember *> members, GestureArenaMember *winner,
            bool winnerFirst);

  std::map<int, Arena> arenas_;
  std::vector<std::vector<GestureArenaMember *> *> telling_;  // lists being told, innermost last
};
