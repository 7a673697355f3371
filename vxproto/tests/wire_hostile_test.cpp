// Hostile message values: maps nested far deeper than any document, JSON texts that are not
// JSON or nest as deep. Each is refused with an error naming the class and the key, without
// recursion, whatever the depth; values within the limit read and write back unchanged.
#include <gtest/gtest.h>

#include <functional>

#include "cobase/json_parse.h"
#include "vxdoc/stored/json_deep.h"
#include "vxproto/cmd_index.h"
#include "vxproto/tests/throws_text.h"

namespace {

// {"a":{"a":...{"a":1}...}} with `depth` maps.
std::string nestedText(int depth) {
  std::string out;
  for (int i = 0; i < depth; ++i) out += "{\"a\":";
  return out + "1" + std::string(size_t(depth), '}');
}

// A "joint" command whose "note" map holds `note`; built without a recursive copy.
Json jointWith(Json note) {
  Json cmd = {{"nid", "n"}, {"join", true}};
  cmd["note"] = std::move(note);
  return cmd;
}

struct DeepCase {
  const char *what;
  int depth;      // maps in the "note" value
  bool readable;  // within kWireMaxDepth, the message's own map included
};

TEST(WireHostile, DeepMapsAreRefusedWithoutRecursionAndShallowerOnesTravel) {
  const std::vector<DeepCase> cases = {
      {"a million deep (6 MB)", 1'000'000, false},
      {"100,000 deep", 100'000, false},
      {"one level over the limit", kWireMaxDepth + 1, false},
      {"at the limit", kWireMaxDepth, true},
      {"as deep as a deep note", 2 * kMaxLineDepth, true},
  };
  for (const DeepCase &c : cases) {
    const Json cmd = jointWith(jsonParseLinear(nestedText(c.depth)));
    const std::string error = throwsText([&] { CmdJoint::fromJson(cmd); });
    if (!c.readable) {
      EXPECT_EQ(error, "CmdJoint: \"note\" nests deeper than " + std::to_string(kWireMaxDepth) + " levels")
          << c.what;
      continue;
    }
    ASSERT_EQ(error, "no error") << c.what;
    const Json written = CmdJoint::fromJson(cmd).toJson();
    EXPECT_TRUE(jsonEqual(written["note"], cmd["note"])) << c.what;
  }
}

// A server's reply whose deep value has keys after it is refused for its depth before the
// reader builds it: building it once recursed through the value as the map around it grew.
TEST(WireHostile, ADeepReplyWithMoreKeysIsRefusedBeforeItIsBuilt) {
  const std::string reply = "{\"note\":" + nestedText(1'000'000) + ",\"nid\":\"n\",\"join\":true}";
  EXPECT_EQ(throwsText([&] { wireParse(reply); }),
            "the text nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
}

TEST(WireHostile, AMapTooDeepToReadIsNotWrittenEither) {
  CmdJoint joint;
  joint.nid = "n";
  joint.note = jsonParseLinear(nestedText(100'000));
  EXPECT_EQ(throwsText([&] { joint.toJson(); }),
            "a map to send nests deeper than " + std::to_string(kWireMaxDepth) + " levels");
}

struct TextCase {
  const char *what;
  std::string attr;  // the "attr" JSON text of a chat message
  const char *error;
};

TEST(WireHostile, JsonTextsThatAreNotJsonOrTooDeepAreRefused) {
  const std::vector<TextCase> cases = {
      {"cut short", R"({"msgT":"secret)", "CmdChatAdd: \"attr\" does not hold a JSON document"},
      {"a million deep", nestedText(1'000'000), "CmdChatAdd: \"attr\" does not hold a JSON document"},
      {"trailing text", R"({"msgT":"t"} and more)", "CmdChatAdd: \"attr\" does not hold a JSON document"},
      {"a number beyond every real", R"({"msgT":5E555})",
       "CmdChatAdd: \"attr\" does not hold a JSON document"},
      {"a repeated key keeps its place and the last value", R"({"msgT":"a","x":1,"msgT":"b"})", ""},
  };
  for (const TextCase &c : cases) {
    const Json cmd = {{"roomUid", 1}, {"pid", 0}, {"attr", c.attr}, {"data", "{}"}};
    const std::string error = throwsText([&] { CmdChatAdd::fromJson(cmd); });
    if (*c.error) {
      EXPECT_EQ(error, c.error) << c.what;
      continue;
    }
    ASSERT_EQ(error, "no error") << c.what;
    EXPECT_EQ(CmdChatAdd::fromJson(cmd).attr.dump(), R"({"msgT":"b","x":1})") << c.what;
  }
}

TEST(WireHostile, ParseErrorsNameTheByteAndQuoteNothing) {
  const std::string error = throwsText([] { wireParse(R"({"pw":"hunter2" oops})"); });
  EXPECT_EQ(error, "the text is not JSON (reading stopped at byte 17)");
  EXPECT_EQ(throwsText([] { wireParse("5E555"); }), "the text is not JSON (a number is out of range)");
}

// The value with the kind of every number spelled out: nlohmann tells a signed integer, an
// unsigned one and a real apart, and writes them back differently.
std::string typedDump(const Json &j) {
  switch (j.type()) {
    case Json::value_t::object: {
      std::string out = "{";
      for (const auto &[k, v] : j.items()) out += Json(k).dump() + ":" + typedDump(v) + ",";
      return out + "}";
    }
    case Json::value_t::array: {
      std::string out = "[";
      for (const Json &v : j) out += typedDump(v) + ",";
      return out + "]";
    }
    case Json::value_t::number_integer:
      return "i" + j.dump();
    case Json::value_t::number_unsigned:
      return "u" + j.dump();
    case Json::value_t::number_float:
      return "f" + j.dump();
    default:
      return j.dump();
  }
}

// Messages are read by simdjson when it can: each text reads to the value nlohmann's own reader
// builds from it (key order, repeated keys, every kind of number), or is refused as nlohmann
// refuses it, whichever reader decided.
TEST(WireHostile, EveryTextReadsAsNlohmannReadsIt) {
  std::string manyKeys = "{";
  for (int i = 0; i < 40; ++i) manyKeys += "\"k" + std::to_string(i % 25) + "\":" + std::to_string(i) + ",";
  manyKeys.back() = '}';
  const struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"a pulled page with a note's text inside a text",
       R"({"lstData":[{"h_syncId":3,"d_data":"{\"root\":{\"c\":[\"caf\\u00e9 \\ud83d\\ude00 \\\"q\\\"\"]}}"},{"h_syncId":0}]})"},
      {"keys out of order, repeated ones keep their first place and the last value",
       R"({"z":1,"a":{"y":[],"b":{}},"z":2,"m":null})"},
      {"more keys than a search covers, repeated", manyKeys},
      {"integers of every width",
       R"([0,1,-1,9223372036854775807,-9223372036854775808,18446744073709551615])"},
      {"reals", R"([1.5,-0.0,1e308,2.5e-300,1E2,0.1])"},
      {"an integer beyond 64 bits (nlohmann keeps a real)", R"({"n":123456789012345678901234567890})"},
      {"a number beyond every real", R"({"n":1e999})"},
      {"text in UTF-8 and escapes", "{\"t\":\"\xed\x95\x9c\xea\xb8\x80 \\n\\t\\/\\u0000\"}"},
      {"nesting past simdjson's depth, within the message's", nestedText(1'500)},
      {"a lone surrogate", R"({"t":"\ud800"})"},
      {"a byte that is no UTF-8", "{\"t\":\"\xff\"}"},
      {"a raw control character in a text", "{\"t\":\"a\x01\"}"},
      {"trailing text", R"({"a":1} x)"},
      {"a comma too many", R"({"a":1,})"},
      {"white space around", " \n\t[true,false,null] \n"},
  };
  for (const auto &c : cases) {
    std::string want;
    try {
      want = typedDump(jsonParseLinear(c.text));
    } catch (const Json::exception &) {
      want = "refused";
    }
    std::string got;
    try {
      got = typedDump(wireParse(c.text));
    } catch (const WireError &) {
      got = "refused";
    }
    EXPECT_EQ(got, want) << c.what;
  }
  // "-0" is the one number simdjson gives no sign: the same value, written back as 0 either way.
  EXPECT_EQ(wireParse("[-0]").dump(), "[0]");
  EXPECT_EQ(wireParse("[-0]"), jsonParseLinear("[-0]"));
}

// Credentials and names are capped at the order of their real size, both ways; contents are
// bounded only by their message's transport cap.
TEST(WireHostile, FieldsLongerThanTheirKindsCapAreRefused) {
  const std::string credential(kCredentialCap.maxBytes, 'c');
  const std::string name(kNameCap.maxBytes, 'n');
  const std::string over = " is longer than ";
  const struct {
    const char *what;
    std::function<void()> read;
    std::string error;  // "" when it reads
  } cases[] = {
      {"a 30 MB cookie",
       [] {
         ResLogin::fromJson({{"cookie", std::string(30 << 20, 'c')}});
       },
       "ResLogin: \"cookie\"" + over + "4096 bytes, too long for a credential"},
      {"a cookie one byte over",
       [&] {
         ResOauthRegister::fromJson({{"cookie", credential + "c"}});
       },
       "ResOauthRegister: \"cookie\"" + over + "4096 bytes, too long for a credential"},
      {"a cookie at the cap",
       [&] {
         ResLogin::fromJson({{"cookie", credential}});
       },
       ""},
      {"a session over the cap",
       [&] {
         ResHttpInit::fromJson({{"session", credential + "s"}});
       },
       "ResHttpInit: \"session\"" + over + "4096 bytes, too long for a credential"},
      {"a sign-in token over the cap",
       [&] {
         ResOauthStart2::fromJson({{"authUrl", "https://x"}, {"token", credential + "t"}});
       },
       "ResOauthStart2: \"token\"" + over + "4096 bytes, too long for a credential"},
      {"an e-mail over the cap",
       [&] {
         ResOauthCheck::fromJson({{"email", name + "@"}, {"cookie", "c"}});
       },
       "ResOauthCheck: \"email\"" + over + "1024 bytes, too long for a name or address"},
      {"a nickname under its second key",
       [&] {
         ResLoginCookie::fromJson(
             {{"uid", 1}, {"name", name + "n"}, {"right", ""}, {"h_dbTs", ""}, {"testDev", false}});
       },
       "ResLoginCookie: \"name\"" + over + "1024 bytes, too long for a name or address"},
      {"a name at the cap",
       [&] {
         ResUserQuery::fromJson({{"uid", 1}, {"memo", ""}, {"email", "a@b"}, {"name", name}, {"mts", 0}});
       },
       ""},
      {"a cookie of multi-byte characters counts bytes",
       [] {
         std::string accents;  // 2,049 characters, 4,098 bytes
         for (int i = 0; i < 2049; ++i) accents += "\xC3\xA9";
         ResLogin::fromJson({{"cookie", accents}});
       },
       "ResLogin: \"cookie\"" + over + "4096 bytes, too long for a credential"},
      {"a long memo is content",
       [] {
         ResUserQuery::fromJson(
             {{"uid", 1}, {"memo", std::string(1 << 20, 'm')}, {"email", "a@b"}, {"name", "n"}, {"mts", 0}});
       },
       ""},
      {"a cookie sent over the cap",
       [&] {
         CmdLoginCookie cmd;
         cmd.email = "a@b";
         cmd.cookie = QString::fromStdString(credential + "c");
         cmd.toJson();
       },
       "a text to send" + over + "4096 bytes, too long for a credential"},
      {"a password sent over the cap",
       [&] {
         CmdLogin cmd;
         cmd.email = "a@b";
         cmd.authen = QString::fromStdString(credential + "p");
         cmd.toJson();
       },
       "a text to send" + over + "4096 bytes, too long for a credential"},
  };
  for (const auto &c : cases) EXPECT_EQ(throwsText(c.read), c.error.empty() ? "no error" : c.error) << c.what;
}

}  // namespace
