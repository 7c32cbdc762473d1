// kovcapture's --json line is JSON whatever the file names hold, with its keys in their order.
#include "KOVCaptureOutput.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

TEST(CaptureReport, IsOneJsonLineWithTheKeysInOrder) {
    KOVCaptureReport r;
    r.width = 3000;
    r.height = 2400;
    r.columns = 4;
    r.rows = 3;
    r.viewpoints = 2;
    r.grabSeconds = 1.23456;
    // A quote, a line break and a tab must all be escaped in JSON, so a name written raw would
    // break the line or the parse.
    r.output = "out \"quoted\"\n\tname.png";
    const std::string line = KOVFormatReport(r);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "one line, whatever the name";
    // ordered_json keeps the keys as they stand in the text; plain json sorts them by name and
    // would hide a wrong order.
    const nlohmann::ordered_json json = nlohmann::ordered_json::parse(line);
    std::vector<std::string> keys;
    for (const auto& item : json.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"width", "height", "columns", "rows", "viewpoints",
                                              "read_seconds", "grab_seconds", "write_seconds", "peak_rss_mib",
                                              "output", "library_version"}));
    EXPECT_EQ(json["width"], 3000);
    // 1.23456 is reported to three decimals, rounded up to 1.235.
    EXPECT_DOUBLE_EQ(json["grab_seconds"].get<double>(), 1.235);
    EXPECT_EQ(json["output"], r.output);
}

TEST(CaptureReport, ListsTileFilesAndSurvivesNamesThatAreNoUtf8) {
    KOVCaptureReport r;
    r.listTiles = true;
    // The byte 0xff occurs nowhere in valid UTF-8, and the parser throws on it, so the parse
    // succeeds only if the report has replaced it.
    r.tileFiles = {"t/image_0_1_1.bmp", std::string("t/bad\xff.bmp")};
    r.tileDirectory = "t/";
    const nlohmann::json json = nlohmann::json::parse(KOVFormatReport(r));
    ASSERT_TRUE(json["output"].is_array());
    EXPECT_EQ(json["output"][0], "t/image_0_1_1.bmp");
    EXPECT_EQ(json["output"][1], "t/bad\xef\xbf\xbd.bmp") << "the stray byte becomes U+FFFD";
    EXPECT_EQ(json["tile_directory"], "t/");
    EXPECT_FALSE(json.contains("untaken_tile_files"));
    // The output key changes type with the report: an array when tiles are listed, a string for a
    // named picture, null with neither.
    r.output.clear();
    r.listTiles = false;
    EXPECT_TRUE(nlohmann::json::parse(KOVFormatReport(r))["output"].is_null());
}

} // namespace
