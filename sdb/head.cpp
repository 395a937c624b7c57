/*
 * Writes and reads the fixed-size head record of a data image by passing the shared head field
 * table to byte spans. Helpers fill in the dotted version as bytes, the time in BCD and the
 * variant bytes that depend on the module before the head is written.
 */
#include "sdb/head.h"

#include <algorithm>
#include <cctype>
#include <ctime>

#include "document/order_number.h"
#include "sdb/bytes.h"
#include "sdb/field_image.h"

namespace sdb {

LocalTime LocalTimeNow() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    return LocalTime{tm.tm_mday, tm.tm_mon + 1, tm.tm_year + 1900, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

void WriteHead(const CDbHead& h, std::span<uint8_t, CDbHead::kSize> out) {
    ImageWriter w(out);
    WriteFields(HeadFields(), h, w);
}

std::optional<CDbHead> ReadHead(std::span<const uint8_t> in) {
    // Input shorter than the head gives no head, so nothing is read past the span.
    if (in.size() < CDbHead::kSize) return std::nullopt;
    CDbHead h;
    ReadFields(HeadFields(), ImageReader(in), h);
    return h;
}

bool HeadPresent(std::span<const uint8_t> image) {
    ImageReader r(image);
    // A head counts as present when byte 0 or byte 6 is nonzero, so an all-zero image has none.
    return r.u8(0) != 0 || r.u8(6) != 0;
}

std::array<uint8_t, 4> VersionBytes(std::string_view v) {
    std::array<uint8_t, 4> out{};
    size_t pos = 0;
    // The leading digits of each dot-separated part become one byte, capped at 255. Later
    // non-digits, parts after the fourth and missing parts are ignored or stay 0. Example:
    // "5.0b.300" gives 5, 0, 255, 0.
    for (int i = 0; i < 4 && pos <= v.size(); ++i) {
        size_t dot = v.find('.', pos);
        std::string_view part = v.substr(pos, dot == std::string_view::npos ? v.size() - pos : dot - pos);
        unsigned value = 0;
        for (char c : part) {
            if (!std::isdigit(static_cast<unsigned char>(c))) break;
            value = std::min(255u, value * 10 + static_cast<unsigned>(c - '0'));
        }
        out[static_cast<size_t>(i)] = static_cast<uint8_t>(value);
        if (dot == std::string_view::npos) break;
        pos = dot + 1;
    }
    return out;
}

namespace {
uint8_t bcd(int v) {
    // Only the last two decimal digits are kept, and negatives wrap into 0..99. Example: 123
    // becomes 23, coded 0x23; -3 becomes 97, coded 0x97.
    v = ((v % 100) + 100) % 100;
    return static_cast<uint8_t>(((v / 10) << 4) | (v % 10));
}
}  // namespace

std::array<uint8_t, 6> TimeBytes(const LocalTime& t) {
    return {bcd(t.day), bcd(t.month), bcd(t.year), bcd(t.hour), bcd(t.minute), bcd(t.second)};
}

void FillTime(CDbHead& head, const Clock& clock) {
    head.abyTime = TimeBytes(clock ? clock() : LocalTimeNow());
}

void FillVersion(CDbHead& head, std::string_view releaseVersion) {
    head.abyVersion = VersionBytes(releaseVersion);
}

uint8_t ModuleCode(int moduleType, int protocol) {
    switch (moduleType) {
    // Module types not listed get code 0.
    case kCP731: return isLoadableDriver(protocol) ? 2 : 3;
    case kCP830: return 5;
    case kCP8311:
    case kCP8312: return 2;
    default: return 0;
    }
}

uint8_t Cp831Variant(const BuildContext& ctx) {
    // A CP 831-1 is always variant 2; any other module uses its interface number as the variant.
    return ctx.moduleType == kCP8311 ? 2 : static_cast<uint8_t>(ctx.interfaceNo);
}

void FillVariantBytes(CDbHead& head, ImageKind kind, const BuildContext& ctx) {
    const bool cp831 = isCP831(ctx.moduleType);
    // Each case writes only the bytes it names, and the others keep their previous values. Driver
    // images set all three bytes whatever the module type.
    switch (kind) {
    case ImageKind::Param:
        if (cp831) {
            head.byVariant1 = head.byVariant2 = Cp831Variant(ctx);
            head.byVariant3 = 1;
        } else if (ctx.moduleType == kCP731 && Cp731VersionOf(ctx.orderNo).newer) {
            head.byVariant1 = 240;
        }
        break;
    case ImageKind::Text:
        if (cp831) {
            head.byVariant1 = head.byVariant2 = Cp831Variant(ctx);
            head.byVariant3 = 1;
        } else if (ctx.moduleType == kCP731) {
            head.byVariant2 = 1;
            head.byVariant3 = 1;
        }
        break;
    case ImageKind::DriverCode:
    case ImageKind::DriverFirmware:
    case ImageKind::DriverProtocol:
        head.byVariant1 = head.byVariant2 = Cp831Variant(ctx);
        head.byVariant3 = 1;
        break;
    }
}

}  // namespace sdb
