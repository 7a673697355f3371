#include "vxproto/codes.h"

std::span<const DataType *const> DataType::listed() {
  static const DataType *const all[] = {&cm, &ki, &ti, &sc, &sg, &si, &wd, &cg, &ci, &cfg, &dd, &bd, &bl};
  return all;
}

std::span<const NoteType *const> NoteType::listed() {
  static const NoteType *const all[] = {&pr, &vr, &ph, &jb,      &td,      &cm, &gg, &gl, &tg,
                                        &ti, &kg, &kn, &memoSub, &noteSub, &sp, &ks, &dd, &fl};
  return all;
}

std::span<const NoteClass *const> NoteClass::listed() {
  static const NoteClass *const all[] = {&m, &n, &mg, &mb, &nb, &mtg, &mt, &mltg, &mlt, &d};
  return all;
}

std::span<const HistoryAct *const> HistoryAct::listed() {
  static const HistoryAct *const all[] = {&ad, &md, &dt};
  return all;
}

std::span<const LinkType *const> LinkType::listed() {
  static const LinkType *const all[] = {&o, &c, &i, &t};
  return all;
}

std::span<const UserLevel *const> UserLevel::listed() {
  static const UserLevel *const all[] = {&admin, &user, &guest, &pending, &block};
  return all;
}

UserLevel UserLevel::fromStr(const QString &text) {
  if (text == u"a") return admin;
  if (text == u"u") return user;
  if (text == u"g") return guest;
  return CodeValue::fromStr(text);
}
