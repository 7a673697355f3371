// Runs the fuzz target without libFuzzer: inputs built from a few seed requests by random byte
// edits, splices and repeats, for the given number of seconds (default 2). CTest runs it briefly
// in both builds; with clang, the real fuzzer binary runs it longer by hand.
#include <QCoreApplication>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size);

namespace {

std::string post(const std::string &body) {
  return "POST /cmd HTTP/1.1\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

const std::vector<std::string> &seeds() {
  static const std::vector<std::string> s{
      "\x07" + post(R"({"type":"httpInit","devType":"win","session":null})"),
      "\x01" +
          post(R"({"email":"a@b.c","authen":"password1","phone":"","name":"","type":"reg","session":null})"),
      "\x10" +
          post(
              R"({"lastSyncId":0,"d_groupUid":0,"d_pid":0,"d_uid":"","d_puid":"","d_type":"ki","d_cts":1,)"
              R"("d_mts":1,"d_key":null,"d_attr":"{\"name\":\"n\"}","d_data":"{}","type":"actAd","session":"x"})"),
      "\x03" + post(R"({"groupUid":0,"syncId":0,"firstSyncId":0,"type":"dataSync","session":null})") +
          "GET /cmd HTTP/1.1\r\n\r\n",
      "\x20" + post(R"({"type":"pubReq","key":"app.welcome.en","pw":"","session":[[[[{}]]]]})"),
      "\x02GET /ws HTTP/1.1\r\nContent-Length: 5\r\nX: \x01\xff\r\n\r\nhello",
      // Signed in ("@S1", "@S2": the two users' sessions), one user's commands against the
      // other's ids among them.
      "\x11" +
          post(R"({"lastSyncId":0,"d_groupUid":0,"d_pid":0,"d_uid":"","d_puid":"","d_type":"ki","d_cts":1,)"
               R"("d_mts":1,"d_key":null,"d_attr":"{\"name\":\"n\"}","d_data":"{\"root\":{}}",)"
               R"("type":"actAd","session":"@S1"})") +
          post(R"({"groupUid":0,"syncId":0,"firstSyncId":0,"type":"dataSync","session":"@S2"})"),
      "\x09" +
          post(R"({"lastSyncId":0,"d_groupUid":1001,"d_type":"ki","d_dataId":10000,"d_pid":0,"d_uid":"",)"
               R"("d_puid":"","d_mts":2,"d_attr":"{}","d_data":"{}","type":"actMd","session":"@S2"})"),
      "\x05" + post(R"({"groupUid":0,"referId":0,"name":"a.txt","size":3,"attr":"","grpT":"u","w":0,"h":0,)"
                    R"("type":"fileUpload2","session":"@S1"})"),
      "\x06" +
          post(R"({"strId":"0.10000","enable":true,"pw":"","isDemo":false,"isWebPage":false,)"
               R"("isEdit":true,"type":"pubSet","session":"@S1"})") +
          post(R"({"strId":"1001.10000","type":"pubStatus","session":"@S2"})"),
      "\x0b" + post(R"({"gsId":"u.0.10000","act":"ad","email":"two@fuzz.invalid","type":"shareSet",)"
                    R"("session":"@S1"})"),
      "\x0c" + post(R"({"uid":0,"name":"club","attr":"{}","type":"clubPut","session":"@S1"})") +
          post(R"({"clubUid":1,"email":"two@fuzz.invalid","status":"admin","nick":"",)"
               R"("type":"clubMemberPut","session":"@S1"})"),
      "\x0d" + post(R"({"nid":"n","join":true,"note":{"root":{}},"type":"joint","session":"@S2"})"),
      "\x0e" + post(R"({"type":"chatRoomMake","name":"room","friends":["u.1001"],"session":"@S1"})"),
  };
  return s;
}

std::string mutate(std::mt19937 &rng, std::string in) {
  const int edits = 1 + int(rng() % 8);
  for (int i = 0; i < edits; ++i) {
    const size_t at = in.empty() ? 0 : rng() % in.size();
    switch (rng() % 5) {
      case 0:
        if (!in.empty()) in[at] = char(rng());
        break;
      case 1:
        in.insert(at, 1, "{}[]\":,\\\r\n0-9"[rng() % 14]);
        break;
      case 2:
        if (!in.empty()) in.erase(at, 1 + rng() % 8);
        break;
      case 3: {
        const std::string &other = seeds()[rng() % seeds().size()];
        in.insert(at, other.substr(rng() % other.size()));
        break;
      }
      case 4:
        in.insert(at, in.substr(at, rng() % 32));
        break;
    }
  }
  return in;
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  const double seconds = argc > 1 ? std::atof(argv[1]) : 2.0;
  std::mt19937 rng(argc > 2 ? unsigned(std::atoi(argv[2])) : 20261228u);
  const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  long runs = 0;
  for (const std::string &s : seeds())
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(s.data()), s.size());
  while (std::chrono::steady_clock::now() < end) {
    const std::string in = mutate(rng, seeds()[rng() % seeds().size()]);
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t *>(in.data()), in.size());
    ++runs;
  }
  std::printf("request fuzz: %ld inputs\n", runs);
  return 0;
}
