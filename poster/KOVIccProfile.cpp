#include "KOVIccProfile.h"

#include <cmath>
#include <cstdint>
#include <string>

namespace {

using Bytes = std::vector<unsigned char>;

void PutU16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void PutU32(Bytes& out, uint32_t v) {
    PutU16(out, v >> 16);
    PutU16(out, v & 0xFFFF);
}

void PutSignature(Bytes& out, const char signature[5]) {
    out.insert(out.end(), signature, signature + 4);
}

// s15Fixed16Number, the profile's number format.
void PutFixed(Bytes& out, double v) {
    PutU32(out, static_cast<uint32_t>(static_cast<int32_t>(std::lround(v * 65536.0))));
}

Bytes XyzTag(double x, double y, double z) {
    Bytes tag;
    PutSignature(tag, "XYZ ");
    PutU32(tag, 0);
    PutFixed(tag, x);
    PutFixed(tag, y);
    PutFixed(tag, z);
    return tag;
}

Bytes TextTag(const std::string& text) {
    Bytes tag;
    PutSignature(tag, "text");
    PutU32(tag, 0);
    tag.insert(tag.end(), text.begin(), text.end());
    tag.push_back(0);
    return tag;
}

// textDescriptionType: the ASCII text, then empty Unicode and ScriptCode parts.
Bytes DescriptionTag(const std::string& text) {
    Bytes tag;
    PutSignature(tag, "desc");
    PutU32(tag, 0);
    PutU32(tag, static_cast<uint32_t>(text.size() + 1));
    tag.insert(tag.end(), text.begin(), text.end());
    tag.push_back(0);
    PutU32(tag, 0); // Unicode language
    PutU32(tag, 0); // Unicode count
    PutU16(tag, 0); // ScriptCode code
    tag.push_back(0);
    tag.insert(tag.end(), 67, 0);
    return tag;
}

// The sRGB transfer function (IEC 61966-2-1) sampled at 1024 points, as the profile's curve.
Bytes CurveTag() {
    constexpr int points = 1024;
    Bytes tag;
    PutSignature(tag, "curv");
    PutU32(tag, 0);
    PutU32(tag, points);
    for (int i = 0; i < points; ++i) {
        const double encoded = static_cast<double>(i) / (points - 1);
        const double linear = encoded <= 0.04045 ? encoded / 12.92 : std::pow((encoded + 0.055) / 1.055, 2.4);
        PutU16(tag, static_cast<uint32_t>(std::lround(linear * 65535.0)));
    }
    return tag;
}

struct Tag {
    const char* signature;
    const Bytes* data;
};

Bytes Profile(const char* colourSpace, const std::vector<Tag>& tags) {
    Bytes table;
    PutU32(table, static_cast<uint32_t>(tags.size()));
    uint32_t offset = 128 + 4 + 12 * static_cast<uint32_t>(tags.size());
    Bytes data;
    std::vector<std::pair<const Bytes*, uint32_t>> placed; // the curve is shared by three tags
    for (const Tag& tag : tags) {
        uint32_t at = 0;
        for (const auto& seen : placed)
            if (seen.first == tag.data)
                at = seen.second;
        if (at == 0) {
            at = offset + static_cast<uint32_t>(data.size());
            placed.emplace_back(tag.data, at);
            data.insert(data.end(), tag.data->begin(), tag.data->end());
            data.resize((data.size() + 3) & ~size_t(3), 0); // tags start on four-byte boundaries
        }
        PutSignature(table, tag.signature);
        PutU32(table, at);
        PutU32(table, static_cast<uint32_t>(tag.data->size()));
    }
    Bytes header;
    PutU32(header, static_cast<uint32_t>(128 + table.size() + data.size()));
    PutU32(header, 0);          // preferred CMM: none
    PutU32(header, 0x02100000); // version 2.1
    PutSignature(header, "mntr");
    PutSignature(header, colourSpace);
    PutSignature(header, "XYZ ");
    // Creation date: fixed, so that the same picture gives the same file.
    for (uint32_t field : {2026u, 1u, 1u, 0u, 0u, 0u})
        PutU16(header, field);
    PutSignature(header, "acsp");
    header.resize(64, 0); // platform, flags, device maker and model, attributes: none
    PutU32(header, 0);    // rendering intent: perceptual
    PutFixed(header, 0.9642);
    PutFixed(header, 1.0);
    PutFixed(header, 0.8249);
    header.resize(128, 0); // creator, profile ID (version 4 only), reserved
    header.insert(header.end(), table.begin(), table.end());
    header.insert(header.end(), data.begin(), data.end());
    return header;
}

} // namespace

std::vector<unsigned char> KOVSrgbIccProfile(int channels) {
    if (channels != 1 && channels != 3 && channels != 4)
        return {};
    const Bytes copyright = TextTag("No copyright, use freely");
    const Bytes curve = CurveTag();
    // Version 2 display profiles give the display's own white, D65; the primaries are those of
    // sRGB adapted to D50 (Bradford), as the connection space takes them.
    const Bytes white = XyzTag(0.9505, 1.0, 1.0890);
    if (channels == 1) {
        const Bytes description = DescriptionTag("sRGB grey (KOVVisTiling)");
        return Profile("GRAY",
                       {{"desc", &description}, {"cprt", &copyright}, {"wtpt", &white}, {"kTRC", &curve}});
    }
    const Bytes description = DescriptionTag("sRGB (KOVVisTiling)");
    const Bytes red = XyzTag(0.4360747, 0.2225045, 0.0139322);
    const Bytes green = XyzTag(0.3850649, 0.7168786, 0.0971045);
    const Bytes blue = XyzTag(0.1430804, 0.0606169, 0.7141733);
    return Profile("RGB ", {{"desc", &description},
                            {"cprt", &copyright},
                            {"wtpt", &white},
                            {"rXYZ", &red},
                            {"gXYZ", &green},
                            {"bXYZ", &blue},
                            {"rTRC", &curve},
                            {"gTRC", &curve},
                            {"bTRC", &curve}});
}
