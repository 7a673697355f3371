#pragma once
// The short text codes that database rows, server messages and note attributes carry. Compare
// codes with the constants (`item.ktype == NoteType::kn`), never their texts.
#include "cobase/code_value.h"

// The kind of a synchronised item ("d_type" of the data messages, "type" of a change).
class DataType : public CodeValue<DataType> {
 public:
  static const DataType cm, ki, ti, sc, sg, si, wd, cg, ci, cfg, dd, bd, bl;
  static std::span<const DataType *const> listed();
};

// The kind of a note-tree item.
class NoteType : public CodeValue<NoteType> {
 public:
  static const NoteType pr, vr, ph, jb, td, cm, gg, gl, tg, ti, kg, kn, memoSub, noteSub, sp, ks, dd, fl;
  static std::span<const NoteType *const> listed();
};

// The class of a note (attribute "mcls"). `dg` is made by the note store's classification but
// is not among the texts `fromStr` resolves: a stored "dg" reads back as an unknown class.
class NoteClass : public CodeValue<NoteClass> {
 public:
  static const NoteClass m, n, mg, mb, nb, mtg, mt, mltg, mlt, d, dg;
  static std::span<const NoteClass *const> listed();
};

// The action of a queued change.
class HistoryAct : public CodeValue<HistoryAct> {
 public:
  static const HistoryAct ad, md, dt;
  static std::span<const HistoryAct *const> listed();
};

// The kind of a link between two items; `t` links an item to a tag item.
class LinkType : public CodeValue<LinkType> {
 public:
  static const LinkType o, c, i, t;
  static std::span<const LinkType *const> listed();
};

// The access level of a club member, and the read and write levels of a board.
class UserLevel : public CodeValue<UserLevel> {
 public:
  static const UserLevel admin, user, guest, pending, block;
  static std::span<const UserLevel *const> listed();
  // Also takes the short forms "a", "u" and "g" (lower case only).
  static UserLevel fromStr(const QString &text);
};

// Defined here rather than in a source file so that they are initialised before any static
// object of a file that includes this header (a table of messages may hold codes).
inline const DataType DataType::cm = make("cm", true);
inline const DataType DataType::ki = make("ki", true);
inline const DataType DataType::ti = make("ti", true);
inline const DataType DataType::sc = make("sc", true);
inline const DataType DataType::sg = make("sg", true);
inline const DataType DataType::si = make("si", true);
inline const DataType DataType::wd = make("wd", true);
inline const DataType DataType::cg = make("cg", true);
inline const DataType DataType::ci = make("ci", true);
inline const DataType DataType::cfg = make("cfg", true);
inline const DataType DataType::dd = make("dd", true);
inline const DataType DataType::bd = make("bd", true);
inline const DataType DataType::bl = make("bl", true);

inline const NoteType NoteType::pr = make("pr", true);
inline const NoteType NoteType::vr = make("vr", true);
inline const NoteType NoteType::ph = make("ph", true);
inline const NoteType NoteType::jb = make("jb", true);
inline const NoteType NoteType::td = make("td", true);
inline const NoteType NoteType::cm = make("cm", true);
inline const NoteType NoteType::gg = make("gg", true);
inline const NoteType NoteType::gl = make("gl", true);
inline const NoteType NoteType::tg = make("tg", true);
inline const NoteType NoteType::ti = make("ti", true);
inline const NoteType NoteType::kg = make("kg", true);
inline const NoteType NoteType::kn = make("kn", true);
inline const NoteType NoteType::memoSub = make("memoSub", true);
inline const NoteType NoteType::noteSub = make("noteSub", true);
inline const NoteType NoteType::sp = make("sp", true);
inline const NoteType NoteType::ks = make("ks", true);
inline const NoteType NoteType::dd = make("dd", true);
inline const NoteType NoteType::fl = make("fl", true);

inline const NoteClass NoteClass::m = make("m", true);
inline const NoteClass NoteClass::n = make("n", true);
inline const NoteClass NoteClass::mg = make("mg", true);
inline const NoteClass NoteClass::mb = make("mb", true);
inline const NoteClass NoteClass::nb = make("nb", true);
inline const NoteClass NoteClass::mtg = make("mtg", true);
inline const NoteClass NoteClass::mt = make("mt", true);
inline const NoteClass NoteClass::mltg = make("mltg", true);
inline const NoteClass NoteClass::mlt = make("mlt", true);
inline const NoteClass NoteClass::d = make("d", true);
inline const NoteClass NoteClass::dg = make("dg", true);

inline const HistoryAct HistoryAct::ad = make("ad", true);
inline const HistoryAct HistoryAct::md = make("md", true);
inline const HistoryAct HistoryAct::dt = make("dt", true);

inline const LinkType LinkType::o = make("o", true);
inline const LinkType LinkType::c = make("c", true);
inline const LinkType LinkType::i = make("i", true);
inline const LinkType LinkType::t = make("t", true);

inline const UserLevel UserLevel::admin = make("admin", true);
inline const UserLevel UserLevel::user = make("user", true);
inline const UserLevel UserLevel::guest = make("guest", true);
inline const UserLevel UserLevel::pending = make("pending", true);
inline const UserLevel UserLevel::block = make("block", true);
