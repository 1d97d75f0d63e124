/*
 * Checks what encode writes, down to the order of members, and what decode restores, corrects,
 * leaves out or refuses. Circuits to be saved come from a CircuitBuilder; documents to be loaded
 * are mostly put together with comp and wire and passed as text through decodeParts. The tests
 * tell three levels of trouble apart: a fault of the document throws, a bad component is left out
 * with a report entry, and a bad wire is dropped and counted only against migrated components at
 * its ends. Id counters are shared by the process, so the fixture sets them back before each test.
 */
#include "data/project_serializer.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "data/catalog/catalog.h"
#include "engine/errors.h"
#include "support/circuit_builder.h"

namespace korvane {
namespace {

using testing::CircuitBuilder;

constexpr std::chrono::microseconds kNow{1709629622045000};  // 2024-03-05T09:07:02.045Z

class ProjectSerializerTest : public ::testing::Test {
 protected:
  void SetUp() override { resetIdCountersForTest(); }
};

std::string encode(const CircuitBuilder& b, std::string_view name = "Panel A") {
  return ProjectSerializer::encode(b.comps, b.wires, name, "p-1", kNow);
}

// A component object with the members every decode needs; `extra` is merged over them.
Json comp(const Json& id, const char* defId, Json extra = Json::object()) {
  // Without a defVersion in extra the component counts as version 1, so a type the catalogue holds
  // at version 2, such as trm_bk or thermostat, is migrated on loading.
  Json c = {{"id", id}, {"defId", defId}, {"x", 0}, {"y", 0}};
  for (auto it = extra.begin(); it != extra.end(); ++it) c[it.key()] = it.value();
  return c;
}

// Ids are Json so that tests can pass numbers, fractions or text. Colour and style are left out
// and take their defaults.
Json wire(const Json& id, const Json& fromId, const char* fromTid, const Json& toId,
          const char* toTid) {
  return {{"id", id},
          {"from", {{"id", fromId}, {"tid", fromTid}}},
          {"to", {{"id", toId}, {"tid", toTid}}}};
}

ProjectData decodeParts(Json comps, Json wires = Json::array()) {
  Json doc = {{"name", "t"}, {"comps", std::move(comps)}, {"wires", std::move(wires)}};
  return ProjectSerializer::decode(doc.dump());
}

std::vector<std::string> keysOf(const Json& object) {
  std::vector<std::string> keys;
  // Relies on Json keeping members in the order they were added; sorted keys would make the order
  // checks meaningless.
  for (auto it = object.begin(); it != object.end(); ++it) keys.push_back(it.key());
  return keys;
}

TEST_F(ProjectSerializerTest, RoundTripRestoresStructureAndSettings) {
  CircuitBuilder b;
  b.add("mot3ph", "3", 120.5, -40);
  b.add("mcb1p", "12", 10, 20);
  b.add("thermostat", "abc", 0, 0);
  CompInstance& motor = b.comp("3");
  motor.props["kW"] = 7.5;
  motor.props["RPM"] = 2900;
  motor.props["V"] = "400V";
  motor.props["taps"] = Json::array({1, 2.5, "x"});
  motor.props["wiring"] = {{"mode", "star"}, {"turns", 12}};
  motor.props["_measI"] = 11.2;
  // State and power are set away from their resting values so that the checks below can show that
  // loading brings back the catalogue's state and no power.
  motor.state = "on";
  motor.energized = true;
  motor.rot = 270;
  motor.name = "Pump motor";
  CompInstance& breaker = b.comp("12");
  breaker.state = "trip";
  breaker.props["flag"] = true;
  b.wire("12:B", "3:U", "w4").color = "r";
  b.wire("abc:COM", "12:T", "cable-1").style = "straight";

  const ProjectData d = ProjectSerializer::decode(encode(b));

  EXPECT_EQ(d.name, "Panel A");
  EXPECT_EQ(d.projectId, std::optional<std::string>("p-1"));
  // The largest integer id: 12 from the component, against 3 and the 4 of w4; abc and cable-1 do
  // not count as numbers.
  EXPECT_EQ(d.idc, 12);
  EXPECT_FALSE(d.report.isNotEmpty());
  ASSERT_EQ(d.comps.size(), 3u);
  for (std::size_t i = 0; i < d.comps.size(); ++i) {
    const CompInstance& in = b.comps[i];
    const CompInstance& out = d.comps[i];
    const CompDef& def = kCatalog.at(in.defId);
    SCOPED_TRACE(in.id);
    EXPECT_EQ(out.id, in.id);
    EXPECT_EQ(out.defId, in.defId);
    EXPECT_EQ(out.x, in.x);
    EXPECT_EQ(out.y, in.y);
    EXPECT_EQ(out.name, in.name);
    EXPECT_EQ(out.rot, in.rot);
    EXPECT_EQ(out.state, def.state);
    EXPECT_FALSE(out.energized);
    EXPECT_EQ(out.defVersion, def.version);
    // Compares pointers, so a copy of the list with the same terminals would fail.
    EXPECT_EQ(out.terminals, def.terminals) << "the catalogue's shared list";
  }
  // Every property kind comes back as written: integers and floats stay apart.
  const Json& p = d.comps[0].props;
  EXPECT_FALSE(p.contains("_measI"));
  EXPECT_EQ(p["kW"], 7.5);
  // Equality between Json numbers ignores their kind, 2900 == 2900.0, so the kind is checked by
  // itself.
  EXPECT_TRUE(p["RPM"].is_number_integer());
  EXPECT_TRUE(p["FLA"].is_number_float());
  EXPECT_EQ(p["FLA"], 11.5);
  EXPECT_EQ(p["V"], "400V");
  EXPECT_EQ(p["taps"], Json::array({1, 2.5, "x"}));
  EXPECT_TRUE(p["taps"][0].is_number_integer());
  EXPECT_EQ(p["wiring"].dump(), R"({"mode":"star","turns":12})");
  Json expectedMotorProps = motor.props;
  expectedMotorProps.erase("_measI");
  // Assigning to a member that exists keeps its place, so the dump comparison still checks the
  // order.
  expectedMotorProps["loadPct"] = 100.0;  // clamped ratios are stored as floats
  EXPECT_EQ(p.dump(), expectedMotorProps.dump()) << "member order kept";
  EXPECT_EQ(d.comps[1].props["flag"], true);
  EXPECT_EQ(d.wires, b.wires);
}

TEST_F(ProjectSerializerTest, WritesTheExactDocument) {
  CircuitBuilder b;
  CompInstance& t = b.add("trm_bk", "7", 10, 20.5);
  t.props["_latched"] = true;
  t.name = "X1";
  b.add("bulb", "sensor-a", -5.25, 0);
  b.wire("7:T", "sensor-a:L", "w9");

  const std::string text = encode(b, "Shop");

  // Positions and sizes are doubles and carry a fraction even when whole, while settings keep
  // their integers. The setting _latched is left out, w9 is written as 9, and idc is 9 as the
  // larger of 7 and 9.
  const std::string expected =
      R"({"name":"Shop","projectId":"p-1","schemaVersion":1,"version":2,)"
      R"("savedAt":"2024-03-05T09:07:02.045Z","comps":{)"
      R"("7":{"id":7,"defId":"trm_bk","x":10.0,"y":20.5,"w":40.0,"h":40.0,"n":"X1",)"
      R"("P":{"rating":10,"mm2":4},"T":[{"id":"T","x":20.0,"y":20.0,"c":"bk"}],)"
      R"("s":"normal","energized":false,"rot":0,"defVersion":2},)"
      R"("sensor-a":{"id":"sensor-a","defId":"bulb","x":-5.25,"y":0.0,"w":44.0,"h":56.0,)"
      R"("n":"Bulb","P":{"W":60,"V":220,"type":"incandescent"},)"
      R"("T":[{"id":"L","x":10.0,"y":56.0,"c":"br"},{"id":"N","x":34.0,"y":56.0,"c":"bk"}],)"
      R"("s":"off","energized":false,"rot":0,"defVersion":1}},)"
      R"("wires":[{"id":9,"from":{"id":7,"tid":"T"},"to":{"id":"sensor-a","tid":"L"},)"
      R"("c":"default","style":"bezier"}],"idc":9,"stats":{"components":2,"wires":1}})";
  EXPECT_EQ(text, expected);
}

TEST_F(ProjectSerializerTest, KeyOrderOfEveryObject) {
  CircuitBuilder b;
  b.add("cont_std", "1");
  b.add("mcb1p", "2");
  b.wire("1:A1", "2:T");
  const Json doc = Json::parse(encode(b));

  using Keys = std::vector<std::string>;
  EXPECT_EQ(keysOf(doc), (Keys{"name", "projectId", "schemaVersion", "version", "savedAt", "comps",
                               "wires", "idc", "stats"}));
  EXPECT_EQ(keysOf(doc["comps"]), (Keys{"1", "2"}));
  EXPECT_EQ(keysOf(doc["comps"]["1"]), (Keys{"id", "defId", "x", "y", "w", "h", "n", "P", "T", "s",
                                             "energized", "rot", "defVersion"}));
  EXPECT_EQ(keysOf(doc["comps"]["1"]["T"][0]), (Keys{"id", "x", "y", "c"}));
  EXPECT_EQ(keysOf(doc["wires"][0]), (Keys{"id", "from", "to", "c", "style"}));
  EXPECT_EQ(keysOf(doc["wires"][0]["from"]), (Keys{"id", "tid"}));
  EXPECT_EQ(keysOf(doc["stats"]), (Keys{"components", "wires"}));
}

TEST_F(ProjectSerializerTest, SavedAtIsUtcWithMillisecondsAndMicrosecondsWhenNotZero) {
  // The fraction has three digits when the microseconds divide evenly by 1000, else six: 120000
  // gives .120 and 123456 gives .123456. A time of -1 must round down to the second before the
  // epoch, with a fraction of .999999. The two int64 limits lie far outside the years 1 to 9999
  // and are held at the ends of that range.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "1970-01-01T00:00:00.000Z"},
      {kNow.count(), "2024-03-05T09:07:02.045Z"},
      {1772706030123456, "2026-03-05T10:20:30.123456Z"},
      {1772706030000001, "2026-03-05T10:20:30.000001Z"},
      {1772706030120000, "2026-03-05T10:20:30.120Z"},
      {-1, "1969-12-31T23:59:59.999999Z"},
      {-1000, "1969-12-31T23:59:59.999Z"},
      {951782400000000, "2000-02-29T00:00:00.000Z"},
      {std::numeric_limits<std::int64_t>::max(), "9999-12-31T23:59:59.999999Z"},
      {std::numeric_limits<std::int64_t>::min(), "0001-01-01T00:00:00.000Z"},
  };
  for (const auto& [us, text] : cases) {
    const Json doc =
        Json::parse(ProjectSerializer::encode({}, {}, "n", "p", std::chrono::microseconds{us}));
    EXPECT_EQ(doc["savedAt"], text) << us;
  }
}

TEST_F(ProjectSerializerTest, IntegerIdsAreWrittenAsNumbersAndReadBack) {
  CircuitBuilder b;
  b.add("trm_bk", "7");
  // Written as the number 7 under the key "007", so key and id differ from here on.
  b.add("trm_bk", "007");
  b.add("trm_bk", "-3");
  b.add("trm_bk", "k2");
  b.add("trm_bk", "99999999999999999999");  // beyond 64 bits: stays text
  b.wire("7:T", "k2:T", "w7");
  b.wire("007:T", "k2:T", "12");
  b.wire("-3:T", "k2:T", "link-a");
  b.wire("7:T", "-3:T", "w");

  const Json doc = Json::parse(encode(b));
  const Json& comps = doc["comps"];
  EXPECT_EQ(keysOf(comps),
            (std::vector<std::string>{"7", "007", "-3", "k2", "99999999999999999999"}));
  EXPECT_EQ(comps["7"]["id"].dump(), "7");
  EXPECT_EQ(comps["007"]["id"].dump(), "7");
  EXPECT_EQ(comps["-3"]["id"].dump(), "-3");
  EXPECT_EQ(comps["k2"]["id"].dump(), R"("k2")");
  EXPECT_EQ(comps["99999999999999999999"]["id"].dump(), R"("99999999999999999999")");
  EXPECT_EQ(doc["wires"][0]["id"].dump(), "7");
  EXPECT_EQ(doc["wires"][1]["id"].dump(), "12");
  EXPECT_EQ(doc["wires"][1]["from"]["id"].dump(), "7");
  EXPECT_EQ(doc["wires"][2]["id"].dump(), R"("link-a")");
  EXPECT_EQ(doc["wires"][3]["id"].dump(), R"("w")");
  // Components and wires share one maximum: 12 comes from a wire, the largest component number
  // being 7.
  EXPECT_EQ(doc["idc"], 12);

  // "7" and "007" now share an id: the later one is reported, the rest stays connected.
  const ProjectData d = ProjectSerializer::decode(doc.dump());
  std::vector<std::string> ids;
  for (const CompInstance& c : d.comps) ids.push_back(c.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"7", "-3", "k2", "99999999999999999999"}));
  ASSERT_EQ(d.report.entries.size(), 1u);
  // The entry carries the id as read, 7, since the zeros were lost in saving; the wire from 007
  // now starts at the first 7.
  EXPECT_EQ(d.report.entries[0],
            (ComponentMigrationEntry{"7", "Terminal Black", MigrationKind::failed, 0}));
  std::vector<std::string> wireIds;
  for (const WireData& w : d.wires) wireIds.push_back(w.id);
  // The wire saved from the id "12" comes back as w12, because a whole number gets the prefix
  // whatever it was before.
  EXPECT_EQ(wireIds, (std::vector<std::string>{"w7", "w12", "link-a", "w"}));
  EXPECT_EQ(d.wires[1].from, (WireEnd{"7", "T"}));
}

TEST_F(ProjectSerializerTest, IdcIsZeroWithoutIntegerIds) {
  CircuitBuilder b;
  b.add("trm_bk", "a");
  b.wire("a:T", "a:T", "wx");
  EXPECT_EQ(Json::parse(encode(b))["idc"], 0);
  EXPECT_EQ(Json::parse(ProjectSerializer::encode({}, {}, "", "p", kNow))["idc"], 0);
}

TEST_F(ProjectSerializerTest, IdsReadInTheirTextForm) {
  // A number's text form is its id, so 12 and 12.0 are two components, and a wire end matches 12
  // whether it is given as number or text. The w is put before integers, not fractions: 3 becomes
  // w3, 5.0 stays 5.0.
  const ProjectData d =
      decodeParts(Json::array({comp(12, "trm_bk"), comp("x", "trm_bk"), comp(12.0, "trm_bk")}),
                  Json::array({wire(3, 12, "T", "x", "T"), wire("w8", "12", "T", "x", "T"),
                               wire(5.0, "x", "T", 12.0, "T")}));
  ASSERT_EQ(d.comps.size(), 3u);
  EXPECT_EQ(d.comps[0].id, "12");
  EXPECT_EQ(d.comps[2].id, "12.0");
  ASSERT_EQ(d.wires.size(), 3u);
  EXPECT_EQ(d.wires[0].id, "w3");
  EXPECT_EQ(d.wires[0].from.id, "12");
  EXPECT_EQ(d.wires[1].id, "w8");
  EXPECT_EQ(d.wires[2].id, "5.0") << "a fractional id loses its w";
  EXPECT_EQ(d.wires[2].to.id, "12.0");
}

TEST_F(ProjectSerializerTest, DuplicateComponentIds) {
  // Encoding: the later component's object under the first position.
  CircuitBuilder b;
  b.add("trm_bk", "1").name = "first";
  b.add("bulb", "2");
  b.add("trm_r", "1").name = "second";
  const Json doc = Json::parse(encode(b));
  EXPECT_EQ(keysOf(doc["comps"]), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(doc["comps"]["1"]["n"], "second");
  EXPECT_EQ(doc["stats"]["components"], 2);

  // Decoding: the first keeps the id, a later one is left out and reported.
  const ProjectData d =
      decodeParts(Json::array({comp(5, "trm_bk", {{"n", "a"}}), comp("5", "trm_r", {{"n", "b"}}),
                               comp(6, "trm_g")}),
                  Json::array({wire(1, 5, "T", 6, "T")}));
  ASSERT_EQ(d.comps.size(), 2u);
  EXPECT_EQ(d.comps[0].defId, "trm_bk");
  EXPECT_EQ(d.comps[1].id, "6");
  EXPECT_EQ(d.wires.size(), 1u);
  ASSERT_EQ(d.report.entries.size(), 1u);
  EXPECT_EQ(d.report.entries[0], (ComponentMigrationEntry{"5", "b", MigrationKind::failed, 0}));
}

// Repeated keys in the text: the first place, the last value; small and large objects alike.
TEST_F(ProjectSerializerTest, RepeatedKeysKeepTheirFirstPlaceAndLastValue) {
  // Built by hand as text, since setting a key again in a Json object would replace the earlier
  // value.
  std::string text = R"({"name":"a","comps":{)";
  for (int i = 1; i <= 40; ++i) {
    const Json member = {{"id", i}, {"defId", "bulb"}, {"x", 0}, {"y", 0}, {"n", "first"}};
    text.append(Json(std::to_string(i)).dump()).append(":").append(member.dump()).append(",");
  }
  // Repeats the third and the thirtieth key, and W inside P. These are settled while the text is
  // read, so they do not count as duplicate component ids and the report stays empty.
  text.append(R"("3":{"id":3,"defId":"bulb","x":0,"y":0,"n":"again","P":{"W":1,"V":2,"W":3}},)")
      .append(R"("30":{"id":30,"defId":"bulb","x":0,"y":0,"n":"again"}},"name":"b"})");
  const ProjectData d = ProjectSerializer::decode(text);
  EXPECT_EQ(d.name, "b");
  ASSERT_EQ(d.comps.size(), 40u);
  EXPECT_EQ(d.comps[2].id, "3");
  EXPECT_EQ(d.comps[2].name, "again");
  EXPECT_EQ(d.comps[2].props.dump(), R"({"W":3,"V":2})");
  EXPECT_EQ(d.comps[29].name, "again");
  EXPECT_EQ(d.comps[30].name, "first");
  EXPECT_FALSE(d.report.isNotEmpty());
}

// Each of these fails the whole load with a format error.
TEST_F(ProjectSerializerTest, MalformedDocumentsFailAsAWhole) {
  // A document that loads, from which the truncated and trailing cases are made, so that their
  // damage is the sole reason to fail.
  const std::string valid = [] {
    CircuitBuilder b;
    b.add("trm_bk", "1");
    return encode(b);
  }();
  // The nesting case has 300 brackets: valid JSON that is refused for its depth. In the last case
  // the type is unknown, which by itself would just give a report entry; the wrong kind of n still
  // fails the load.
  const std::pair<const char*, std::string> cases[] = {
      {"not JSON", "comps: none"},
      {"empty text", ""},
      {"truncated", valid.substr(0, valid.size() / 2)},
      {"trailing garbage", valid + "x"},
      {"not UTF-8", R"({"name":")" + std::string("\xC3\x28") + R"("})"},
      {"lone surrogate", R"({"name":"\ud800"})"},
      {"number out of range", R"({"idc":1e400})"},
      {"nested too deeply", R"({"comps":)" + std::string(300, '[') + std::string(300, ']') + "}"},
      {"a list", "[]"},
      {"a text", R"("doc")"},
      {"null", "null"},
      {"name not text", R"({"name":5})"},
      {"projectId not text", R"({"projectId":{}})"},
      {"schemaVersion not a number", R"({"schemaVersion":"1"})"},
      {"idc not a number", R"({"idc":true})"},
      {"wires not a list", R"({"wires":{}})"},
      {"comps member not an object", R"({"comps":{"1":5}})"},
      {"comps element not an object", R"({"comps":[[]]})"},
      {"wires element not an object", R"({"wires":["w1"]})"},
      {"defId not text", R"({"comps":[{"id":1,"defId":7,"x":0,"y":0}]})"},
      {"n not text", R"({"comps":[{"id":1,"defId":"trm_bk","x":0,"y":0,"n":[]}]})"},
      {"n not text on a failing component", R"({"comps":[{"id":1,"defId":"nope","n":1}]})"},
  };
  for (const auto& [what, text] : cases) {
    EXPECT_THROW(ProjectSerializer::decode(text), FormatError) << what;
  }
}

TEST_F(ProjectSerializerTest, NewerSchemaFailsWithItsOwnErrorKind) {
  // Fractions are cut, so 3.9 reads as 3, and 1e300 is held at the largest signed 64-bit integer
  // instead of overflowing.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"schemaVersion":2})", "2"},
      {R"({"schemaVersion":3.9,"name":5})", "3"},  // checked before anything else
      {R"({"schemaVersion":1e300})", "9223372036854775807"},
  };
  for (const auto& [text, version] : cases) {
    try {
      ProjectSerializer::decode(text);
      ADD_FAILURE() << text << " loaded";
    } catch (const UnsupportedOperationError& e) {
      EXPECT_EQ(std::string(e.what()),
                std::string("This project was created with a newer version of Korvane (schema v") +
                    version + "). Please update the app.");
    } catch (...) {
      ADD_FAILURE() << text << " failed with another error kind";
    }
  }
  EXPECT_NO_THROW(ProjectSerializer::decode(R"({"schemaVersion":1.5})"));
  EXPECT_NO_THROW(ProjectSerializer::decode(R"({"schemaVersion":-4})"));
}

TEST_F(ProjectSerializerTest, TopLevelDefaults) {
  // Gives the counters a known value other than 0, so that the last two checks would notice a
  // decoder that resets them or raises them to the idc of 40.
  raiseIdCounters(3);
  const ProjectData empty = ProjectSerializer::decode("{}");
  EXPECT_EQ(empty.name, "Untitled");
  EXPECT_TRUE(empty.comps.empty());
  EXPECT_TRUE(empty.wires.empty());
  EXPECT_EQ(empty.idc, 0);
  EXPECT_EQ(empty.projectId, std::nullopt);
  EXPECT_FALSE(empty.report.isNotEmpty());

  const ProjectData nulls =
      ProjectSerializer::decode(R"({"name":null,"projectId":null,"idc":null,"wires":null})");
  EXPECT_EQ(nulls.name, "Untitled");
  EXPECT_EQ(nulls.projectId, std::nullopt);

  // Text for comps is tolerated, whereas wires of a wrong kind fail the load, as the malformed
  // cases show.
  const ProjectData d = ProjectSerializer::decode(R"({"idc":40.9,"comps":"none"})");
  EXPECT_EQ(d.idc, 40);
  EXPECT_TRUE(d.comps.empty()) << "comps of another kind gives no components";
  EXPECT_EQ(componentIdCounter(), 3) << "the caller raises the counters, not the decoder";
  EXPECT_EQ(wireIdCounter(), 3);
}

TEST_F(ProjectSerializerTest, CompsAsObjectOrListAlike) {
  // The keys differ from the ids inside and are not in alphabetical order, so taking ids from the
  // keys or sorting by them would show.
  Json object = {{"zz", comp(1, "trm_bk")}, {"aa", comp(2, "trm_r")}};
  Json list = Json::array({comp(1, "trm_bk"), comp(2, "trm_r")});
  const ProjectData a = decodeParts(object);
  const ProjectData b = decodeParts(list);
  ASSERT_EQ(a.comps.size(), 2u);
  ASSERT_EQ(b.comps.size(), 2u);
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(a.comps[i].id, b.comps[i].id);
    EXPECT_EQ(a.comps[i].defId, b.comps[i].defId);
  }
  EXPECT_EQ(a.comps[0].id, "1") << "keys play no part";
}

// Each bad component is left out with an entry of the right kind; its neighbour loads.
TEST_F(ProjectSerializerTest, ComponentProblemsGoIntoTheReport) {
  struct Case {
    const char* what;
    Json object;
    MigrationKind kind;
  };
  // The last case has two faults, a newer version and missing positions; the version decides, so
  // it must be looked at before x and y.
  const Case cases[] = {
      {"no defId", {{"id", 9}, {"x", 0}, {"y", 0}}, MigrationKind::failed},
      {"null defId", comp(9, "trm_bk", {{"defId", nullptr}}), MigrationKind::failed},
      {"unknown type", comp(9, "flux_capacitor"), MigrationKind::failed},
      {"no x", {{"id", 9}, {"defId", "bulb"}, {"y", 0}}, MigrationKind::failed},
      {"y as text", comp(9, "bulb", {{"y", "10"}}), MigrationKind::failed},
      {"P as list", comp(9, "bulb", {{"P", Json::array()}}), MigrationKind::failed},
      {"rot as text", comp(9, "bulb", {{"rot", "90"}}), MigrationKind::failed},
      {"defVersion as text", comp(9, "bulb", {{"defVersion", "1"}}), MigrationKind::failed},
      {"newer definition", comp(9, "thermostat", {{"defVersion", 3}}), MigrationKind::newerVersion},
      {"newer and no x",
       {{"id", 9}, {"defId", "bulb"}, {"defVersion", 2}},
       MigrationKind::newerVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Json bad = c.object;
    bad["n"] = "Bad one";
    // Wire 1 touches the bad component and goes with it, while wire 2 has both ends on the good
    // one and must stay.
    const ProjectData d =
        decodeParts(Json::array({bad, comp(10, "bulb")}),
                    Json::array({wire(1, 9, "T", 10, "L"), wire(2, 10, "L", 10, "N")}));
    ASSERT_EQ(d.comps.size(), 1u);
    EXPECT_EQ(d.comps[0].id, "10");
    ASSERT_EQ(d.report.entries.size(), 1u) << "dropped wires of a failed component go unreported";
    EXPECT_EQ(d.report.entries[0], (ComponentMigrationEntry{"9", "Bad one", c.kind, 0}));
    ASSERT_EQ(d.wires.size(), 1u);
    EXPECT_EQ(d.wires[0].id, "w2");
  }

  // Without "n" the entry's name is empty; saving again leaves the component out.
  const ProjectData d = decodeParts(Json::array({comp("q", "nope"), comp(1, "bulb")}));
  EXPECT_EQ(d.report.entries.at(0).name, "");
  const Json again = Json::parse(ProjectSerializer::encode(d.comps, d.wires, d.name, "p", kNow));
  EXPECT_EQ(keysOf(again["comps"]), std::vector<std::string>{"1"});
}

TEST_F(ProjectSerializerTest, BadWiresAreDroppedWithoutEntries) {
  Json good = wire(1, 1, "T", 2, "T");
  // Copies the good wire and replaces one member, so the others cannot be the reason for a drop.
  auto variant = [&](const char* key, Json value) {
    Json w = good;
    w[key] = std::move(value);
    return w;
  };
  Json endWithoutTid = good;
  endWithoutTid["to"].erase("tid");
  Json endTidNumber = good;
  endTidNumber["from"]["tid"] = 1;
  // Null for colour and style means the default, whereas a number or a boolean there drops the
  // wire.
  Json withNulls = variant("c", nullptr);
  withNulls["style"] = nullptr;
  withNulls["id"] = 50;
  // At the current version neither component is migrated. At version 1 the dropped wires would be
  // counted and the report would not be empty.
  const Json current = {{"defVersion", 2}};
  const ProjectData d =
      decodeParts(Json::array({comp(1, "trm_bk", current), comp(2, "trm_bk", current)}),
                  Json::array({variant("from", "1:T"), variant("to", nullptr), endWithoutTid,
                               endTidNumber, variant("c", 3), variant("style", false),
                               wire(7, 1, "T", 3, "T"), wire(8, 1, "X", 2, "T"), withNulls}));
  EXPECT_FALSE(d.report.isNotEmpty());
  ASSERT_EQ(d.wires.size(), 1u);
  EXPECT_EQ(d.wires[0], (WireData{"w50", {"1", "T"}, {"2", "T"}, "default", "bezier"}));
}

TEST_F(ProjectSerializerTest, OlderDefinitionsAreMigrated) {
  // Version-1 thermostat: "COM" still exists, "C" and "H" do not.
  const ProjectData d = decodeParts(
      Json::array({comp(1, "thermostat", {{"n", "Room"}}), comp(2, "trm_bk", {{"defVersion", 1}}),
                   comp(3, "timer_on", {{"defVersion", 1}}), comp(4, "bulb"),
                   comp(5, "nope", {{"n", "Gone"}})}),
      Json::array({
          wire(1, 1, "COM", 4, "L"),  // kept
          wire(2, 1, "C", 4, "L"),    // thermostat +1
          wire(3, 2, "T1", 4, "L"),   // terminal +1
          wire(4, 1, "H", 1, "C"),    // both ends on the thermostat: +2
          wire(5, 2, "T", 4, "Z"),    // missing end elsewhere: terminal +1
          wire(6, 3, "A1", 4, "N"),   // timer wires all valid
          wire(7, 3, "TR", 5, "T"),   // to a failed component: timer +1
          wire(8, 4, "X", 4, "Y"),    // lamp is not migrated: no count
      }));
  ASSERT_EQ(d.comps.size(), 4u);
  // Loading raises the version to the catalogue's, so saving and loading again does not migrate a
  // second time.
  EXPECT_EQ(d.comps[0].defVersion, 2);
  EXPECT_EQ(d.comps[0].terminals, kCatalog.at("thermostat").terminals);
  EXPECT_EQ(d.comps[1].defVersion, 2);
  EXPECT_EQ(d.comps[2].defVersion, 2);
  EXPECT_EQ(d.comps[3].defVersion, 1);
  std::vector<std::string> kept;
  for (const WireData& w : d.wires) kept.push_back(w.id);
  EXPECT_EQ(kept, (std::vector<std::string>{"w1", "w6"}));
  // Failures first, then one entry per migrated component in the order first counted.
  const std::vector<ComponentMigrationEntry> expected = {
      {"5", "Gone", MigrationKind::failed, 0},
      {"1", "Room", MigrationKind::wiresDropped, 3},
      {"2", "", MigrationKind::wiresDropped, 2},
      {"3", "", MigrationKind::wiresDropped, 1},
  };
  EXPECT_EQ(d.report.entries, expected);
}

TEST_F(ProjectSerializerTest, ThreeWiresToALostTerminalCountThree) {
  Json wires = Json::array();
  for (int i = 1; i <= 3; ++i) wires.push_back(wire(i, 1, "T2", 2, "T"));
  // Component 1 has no version and is migrated, which costs it T2. Component 2 is current, so its
  // ends of the same wires are not counted. The entry counts wires, not distinct terminals.
  const ProjectData d = decodeParts(
      Json::array({comp(1, "trm_bk", {{"n", "PE bar"}}), comp(2, "trm_bk", {{"defVersion", 2}})}),
      wires);
  ASSERT_EQ(d.report.entries.size(), 1u);
  EXPECT_EQ(d.report.entries[0],
            (ComponentMigrationEntry{"1", "PE bar", MigrationKind::wiresDropped, 3}));
}

TEST_F(ProjectSerializerTest, RatioSettingsAreClamped) {
  // The ranges show at their ends: loadPct 200 is held at 150 and -1.5 at 0, cosφ 0 rises to 0.1.
  // A value in range still becomes a float, 1 to 1.0, while text passes through and kW, not a
  // ratio, keeps its integer.
  const ProjectData d = decodeParts(Json::array(
      {comp(1, "mot3ph", {{"P", {{"loadPct", 200}, {"cosφ", 0}, {"eff", "95%"}, {"kW", 3}}}}),
       comp(2, "mot3ph", {{"P", {{"loadPct", -1.5}, {"cosφ", 0.8}, {"eff", 1}, {"_rpm", 9}}}})}));
  const Json& a = d.comps.at(0).props;
  EXPECT_TRUE(a["loadPct"].is_number_float());
  EXPECT_EQ(a["loadPct"], 150.0);
  EXPECT_EQ(a["cosφ"], 0.1);
  EXPECT_EQ(a["eff"], "95%");
  EXPECT_TRUE(a["kW"].is_number_integer());
  EXPECT_EQ(a.size(), 4u) << "catalogue defaults are not merged in";
  const Json& b = d.comps.at(1).props;
  EXPECT_EQ(b["loadPct"], 0.0);
  EXPECT_EQ(b["cosφ"], 0.8);
  EXPECT_TRUE(b["eff"].is_number_float());
  EXPECT_EQ(b["eff"], 1.0);
  EXPECT_FALSE(b.contains("_rpm"));
}

TEST_F(ProjectSerializerTest, RosettesAreReLaidByOutletCount) {
  const CompDef& def = kCatalog.at("rosette");
  struct Case {
    Json outs;  // null: no "outs" property
    double w;
    std::size_t terminals;
  };
  // Outlets are held between 1 and 100 and the width is 24 per outlet plus 36: 10 gives 276, 0 and
  // -7 give 60, 500 gives 2436. The list has one terminal more than outlets. Five, a missing
  // count, a float such as 10.0 and text that is no number keep the catalogue's layout.
  const Case cases[] = {
      {"10", 276, 11},           {10, 276, 11},       {5, def.w, 6},
      {"5", def.w, 6},           {nullptr, def.w, 6}, {"ten", def.w, 6},
      {10.0, def.w, 6},          {0, 36 + 24, 2},     {-7, 36 + 24, 2},
      {500, 24 * 100 + 36, 101},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outs.dump());
    Json props = {{"phase", "N"}};
    if (!c.outs.is_null()) props["outs"] = c.outs;
    // A size written by the formula for five outlets is ignored like any saved size.
    const ProjectData d =
        decodeParts(Json::array({comp(1, "rosette", {{"P", props}, {"w", 156}, {"h", 42}})}));
    const CompInstance& r = d.comps.at(0);
    EXPECT_EQ(r.w, c.w);
    // Height 42 belongs to the computed layout; def.w marks the cases that keep the catalogue's,
    // with its own height and shared terminal list.
    EXPECT_EQ(r.h, c.w == def.w ? def.h : 42);
    ASSERT_EQ(r.terms().size(), c.terminals);
    if (c.w == def.w) {
      EXPECT_EQ(r.terminals, def.terminals);
    } else {
      EXPECT_EQ(r.terms().back().id.substr(1), std::to_string(c.terminals - 1));
    }
  }
}

TEST_F(ProjectSerializerTest, EmptyPanelsTakeTheirSizeWord) {
  struct Case {
    Json size;  // null: no "size" property
    double w;
    double h;
  };
  // An unknown word, a number or no size at all gives 600 by 440, the same as medium.
  const Case cases[] = {{"small", 400, 300},   {"medium", 600, 440}, {"large", 900, 640},
                        {"xlarge", 1200, 820}, {"huge", 600, 440},   {42, 600, 440},
                        {nullptr, 600, 440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size.dump());
    Json props = Json::object();
    if (!c.size.is_null()) props["size"] = c.size;
    const ProjectData d = decodeParts(Json::array({comp(1, "panel_empty", {{"P", props}})}));
    EXPECT_EQ(d.comps.at(0).w, c.w);
    EXPECT_EQ(d.comps.at(0).h, c.h);
  }
}

TEST_F(ProjectSerializerTest, ReadsNumbersOfEitherKind) {
  // Fractions of rot are cut, 90.9 to 90. The second component's 1e30 is far beyond int, where a
  // plain conversion would be undefined, and is held at the largest int.
  const ProjectData d = decodeParts(
      Json::array({comp(1, "bulb", {{"x", 3}, {"y", -2.5}, {"rot", 90.9}, {"defVersion", 1.0}}),
                   comp(2, "bulb", {{"rot", 1e30}, {"P", nullptr}})}));
  ASSERT_EQ(d.comps.size(), 2u);
  EXPECT_EQ(d.comps[0].x, 3.0);
  EXPECT_EQ(d.comps[0].y, -2.5);
  EXPECT_EQ(d.comps[0].rot, 90);
  EXPECT_EQ(d.comps[1].rot, std::numeric_limits<int>::max()) << "held, not overflowed";
  EXPECT_TRUE(d.comps[1].props.empty());
}

TEST_F(ProjectSerializerTest, EncodeNeverFails) {
  CircuitBuilder b;
  CompInstance& c = b.add("bulb", "1");
  c.name = std::string("bad \xFF text");
  // The wrong kind of value here and the null list below are written as an empty object and an
  // empty list, not refused.
  c.props = "not a map";
  c.terminals = nullptr;
  c.x = std::numeric_limits<double>::quiet_NaN();
  // Component 9 does not exist, and saving must cope with a wire to it.
  b.wire("1:L", "9:Q", "w2");
  std::string text;
  // A lone lead byte is invalid UTF-8, which the library's strict dump would reject by throwing.
  ASSERT_NO_THROW(text = ProjectSerializer::encode(b.comps, b.wires, "\xC3", "p", kNow));
  const Json doc = Json::parse(text);
  EXPECT_EQ(doc["comps"]["1"]["P"], Json::object());
  EXPECT_EQ(doc["comps"]["1"]["T"], Json::array());
  EXPECT_EQ(doc["name"], "\xEF\xBF\xBD") << "replacement character";
}

}  // namespace
}  // namespace korvane
