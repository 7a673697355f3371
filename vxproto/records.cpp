#include "vxproto/records.h"

namespace {

// A key that is only checked on reading (a text or an integer, or absent) and never written.
template <class T, class Codec, class P>
WireField<T> readOnly(const char *key, P member) {
  return Wire<T>::custom(
      key,
      [key, member](T &t, const Json &obj) {
        const char *used = key;
        if (const Json *v = wireFind(obj, key, nullptr, used)) {
          auto value = Codec::read(*v, T::kName, key);
          if constexpr (!std::is_same_v<P, std::nullptr_t>) std::invoke(member, t) = value;
        }
      },
      [](const T &, Json &) {});
}

}  // namespace

const WireTable<RecordNote> &RecordNote::wire() {
  using W = Wire<RecordNote>;
  using R = RecordNote;
  static const WireTable<R> t{{
      W::def("groupUid", &R::groupUid, qint64(-1)),
      W::def("id", &R::id, qint64(-1)),
      W::def("pid", &R::pid, qint64(-1)),
      W::def("uid", &R::uid, QString()),
      W::def("puid", &R::puid, QString()),
      W::opt("owner", &R::owner),
      W::req("type", &R::type),
      W::req("attr", &R::attr),
      W::req("content", &R::content),
      W::opt("extra", &R::extra),
      W::req("cts", &R::cts),
      W::req("mts", &R::mts),
      readOnly<R, TextCodec>("downLinks", &R::downLinks),
      readOnly<R, TextCodec>("upLinks", &R::upLinks),
      readOnly<R, IntCodec>("hasChild", nullptr),
  }};
  return t;
}

void RecordNote::afterRead(const Json &) {
  ktype = NoteType::fromStr(type);
  if (extra && *extra == u"null") extra.reset();
}

RecordNote RecordNote::fromRes(qint64 groupUid, const ResDataSyncItem &item) {
  RecordNote r;
  r.groupUid = groupUid;
  r.id = item.h_dataId;
  r.pid = item.d_pid;
  r.uid = item.h_uid;
  r.puid = item.d_puid;
  r.owner = item.d_sender;
  r.cts = item.d_cts;
  r.mts = item.d_mts;
  r.attr = item.d_attr;
  r.content = item.d_data;
  return r;
}

const WireTable<RecordChatRoom> &RecordChatRoom::wire() {
  using W = Wire<RecordChatRoom>;
  using R = RecordChatRoom;
  static const WireTable<R> t{{
      W::req("groupUid", &R::groupUid),
      W::req("cts", &R::cts),
      W::req("mts", &R::mts),
      W::req("rev", &R::rev),
      W::req("name", &R::name),
      W::req("ownerUid", &R::ownerUid),
      W::req("friends", &R::friends),
      W::req("oldId", &R::oldId),
      W::req("lastId", &R::lastId),
      W::req("lastMsgId", &R::readMsgId),
      W::def("lastMsgTs", &R::lastMsgTs, time0()),
  }};
  return t;
}
