#include "editor/media/FontFiles.h"

#include <array>
#include <cwctype>
#include <fstream>
#include <string_view>

namespace kvr::media {

namespace {

constexpr std::int64_t kMaxFontBytes = 33'554'432;

std::uint32_t Get16(std::span<const std::uint8_t> d, std::size_t at) {
    return static_cast<std::uint32_t>(d[at] << 8 | d[at + 1]);
}
std::uint32_t Get32(std::span<const std::uint8_t> d, std::size_t at) {
    return Get16(d, at) << 16 | Get16(d, at + 2);
}

std::wstring Utf16BigEndian(const std::uint8_t* p, std::size_t length) {
    std::wstring text;
    if (length < 2 || length % 2 != 0) return text;
    for (std::size_t i = 0; i < length; i += 2) {
        const wchar_t unit = static_cast<wchar_t>(p[i] << 8 | p[i + 1]);
        if (unit != 0) text += unit;
    }
    return text;
}

// Bytes widened one for one, not mapped to the Mac Roman letters.
std::wstring MacRoman(const std::uint8_t* p, std::size_t length) {
    std::wstring text;
    for (std::size_t i = 0; i < length; ++i)
        if (p[i] != 0) text += static_cast<wchar_t>(p[i]);
    return text;
}

void AddUnique(std::vector<std::wstring>& families, const std::wstring& name) {
    for (const std::wstring& family : families) {
        if (family.size() != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; same && i < name.size(); ++i)
            same =
                std::towlower(static_cast<wint_t>(family[i])) == std::towlower(static_cast<wint_t>(name[i]));
        if (same) return;
    }
    families.push_back(name);
}

bool ReadFontFamilies(std::span<const std::uint8_t> d, std::size_t face,
                      std::vector<std::wstring>& families) {
    const std::size_t size = d.size();
    if (face > size || size - face < 12) return false;
    const std::uint32_t version = Get32(d, face);
    if (version != 0x00010000u && version != 0x74727565u && version != 0x4F54544Fu) return false;
    const std::uint32_t tables = Get16(d, face + 4);
    if (tables < 1 || tables > 128 || (size - face - 12) / 16 < tables) return false;
    std::size_t nameOffset = 0, nameLength = 0;
    bool found = false;
    for (std::uint32_t t = 0; t < tables && !found; ++t) {
        const std::size_t record = face + 12 + 16 * static_cast<std::size_t>(t);
        if (Get32(d, record) == 0x6E616D65u) {
            nameOffset = Get32(d, record + 8);
            nameLength = Get32(d, record + 12);
            found = true;
        }
    }
    if (!found || nameLength < 6 || nameOffset > size || size - nameOffset < nameLength) return false;
    const std::span<const std::uint8_t> table = d.subspan(nameOffset, nameLength);
    const std::uint32_t count = Get16(table, 2);
    const std::uint32_t storage = Get16(table, 4);
    if (count < 1 || count > 256 || (nameLength - 6) / 12 < count) return false;

    std::array<std::wstring, 3> slots;  // name IDs 16, 1, 4
    for (std::uint32_t r = 0; r < count; ++r) {
        const std::size_t at = 6 + 12 * static_cast<std::size_t>(r);
        const std::uint32_t platform = Get16(table, at), encoding = Get16(table, at + 2);
        const std::uint32_t language = Get16(table, at + 4), nameId = Get16(table, at + 6);
        const std::uint32_t length = Get16(table, at + 8), offset = Get16(table, at + 10);
        const int slot = nameId == 16 ? 0 : nameId == 1 ? 1 : nameId == 4 ? 2 : -1;
        if (slot < 0 || static_cast<std::size_t>(storage) + offset + length > nameLength) continue;
        const std::uint8_t* bytes = table.data() + storage + offset;
        std::wstring text;
        if (platform == 0 || platform == 3) {
            text = Utf16BigEndian(bytes, length);
        } else if (platform == 1 && encoding == 0) {
            text = MacRoman(bytes, length);
        } else {
            continue;
        }
        if (text.empty()) continue;
        const bool preferred = platform == 0 || (platform == 3 && language == 0x0409);
        std::wstring& target = slots[static_cast<std::size_t>(slot)];
        if (target.empty() || preferred) target = std::move(text);
    }
    for (const std::wstring& name : slots) {
        if (!name.empty()) {
            AddUnique(families, name);
            return true;
        }
    }
    return false;
}

// Big-endian appends.
void Put16(std::vector<std::uint8_t>& b, std::uint32_t v) {
    b.push_back(static_cast<std::uint8_t>(v >> 8));
    b.push_back(static_cast<std::uint8_t>(v));
}
void PutU32(std::vector<std::uint8_t>& b, std::uint32_t v) {
    Put16(b, v >> 16);
    Put16(b, v & 0xFFFF);
}
void PutMany16(std::vector<std::uint8_t>& b, std::initializer_list<std::int32_t> values) {
    for (const std::int32_t v : values) Put16(b, static_cast<std::uint32_t>(v) & 0xFFFF);
}

std::uint32_t Checksum(const std::vector<std::uint8_t>& b, std::size_t from, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = from; i < from + length; i += 4)
        sum += static_cast<std::uint32_t>(b[i] << 24 | b[i + 1] << 16 | b[i + 2] << 8 | b[i + 3]);
    return sum;
}

}  // namespace

OpenTypeFontProbe ProbeOpenTypeFontBytes(std::span<const std::uint8_t> d) {
    OpenTypeFontProbe probe;
    if (d.size() <= 11) {
        probe.error = "The file is not a font KVR can read.";
        return probe;
    }
    if (Get32(d, 0) == 0x74746366u) {  // ttcf
        const std::uint32_t faces = Get32(d, 8);
        if (faces < 1 || faces > 64) {
            probe.error = "The font collection names more faces than KVR will read.";
            return probe;
        }
        if (d.size() < 12 + 4 * static_cast<std::size_t>(faces)) {
            probe.error = "The font collection header is truncated.";
            return probe;
        }
        for (std::uint32_t f = 0; f < faces; ++f) ReadFontFamilies(d, Get32(d, 12 + 4 * f), probe.families);
    } else {
        ReadFontFamilies(d, 0, probe.families);
    }
    if (probe.families.empty()) probe.error = "The file is not a TrueType or OpenType font KVR can read.";
    return probe;
}

OpenTypeFontProbe ProbeOpenTypeFont(const std::filesystem::path& path) {
    OpenTypeFontProbe probe;
    std::ifstream file(path, std::ios::binary | std::ios::ate);
    if (!file) {
        probe.error = "The font file could not be opened.";
        return probe;
    }
    const std::int64_t size = static_cast<std::int64_t>(file.tellg());
    if (size <= 0) {
        probe.error = "The font file is empty.";
        return probe;
    }
    if (size > kMaxFontBytes) {
        probe.error = "The font file is larger than KVR will read.";
        return probe;
    }
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    file.seekg(0);
    if (!file.read(reinterpret_cast<char*>(bytes.data()), size)) {
        probe.error = "The font file could not be read.";
        return probe;
    }
    return ProbeOpenTypeFontBytes(bytes);
}

bool WriteMinimalTrueTypeFile(const std::filesystem::path& path, const std::wstring& familyName) {
    const std::size_t nameBytes = familyName.size() * 2;
    // The last string starts after three family names and "Regular"; its offset is a 16-bit field.
    if (familyName.empty() || 3 * nameBytes + 14 > 0xFFFF) return false;
    const auto putName = [&](std::vector<std::uint8_t>& b, std::wstring_view text) {
        for (const wchar_t c : text) Put16(b, static_cast<std::uint32_t>(c) & 0xFFFF);
    };
    using Table = std::pair<std::uint32_t, std::vector<std::uint8_t>>;
    std::vector<Table> tables(10);
    auto& [os2Tag, os2] = tables[0];
    os2Tag = 0x4F532F32u;
    PutMany16(os2, {3, 400, 400, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    os2.insert(os2.end(), 10, 0);  // PANOSE
    PutU32(os2, 1);
    PutU32(os2, 0);
    PutU32(os2, 0);
    PutU32(os2, 0);
    os2.insert(os2.end(), {'K', 'V', 'R', 'T'});
    PutMany16(os2, {0x0040, 0x0020, 0x007E, 800, -200, 0, 800, 200});
    PutU32(os2, 1);
    PutU32(os2, 0);
    PutMany16(os2, {0, 0, 0, 0x0020, 0});
    auto& [cmapTag, cmap] = tables[1];
    cmapTag = 0x636D6170u;
    PutMany16(cmap, {0, 1, 3, 1});
    PutU32(cmap, 12);
    PutMany16(cmap, {4, 32, 0, 4, 4, 1, 0, 0x0020, 0xFFFF, 0, 0x0020, 0xFFFF, -31, 1, 0, 0});
    auto& [glyfTag, glyf] = tables[2];
    glyfTag = 0x676C7966u;
    glyf.assign(4, 0);
    auto& [headTag, head] = tables[3];
    headTag = 0x68656164u;
    PutU32(head, 0x00010000);
    PutU32(head, 0x00010000);
    PutU32(head, 0);  // checksum adjustment, filled last
    PutU32(head, 0x5F0F3CF5);
    PutMany16(head, {0, 1000});
    head.insert(head.end(), 16, 0);  // created, modified
    PutMany16(head, {0, 0, 700, 800, 0, 8, 2, 0, 0});
    auto& [hheaTag, hhea] = tables[4];
    hheaTag = 0x68686561u;
    PutU32(hhea, 0x00010000);
    PutMany16(hhea, {800, -200, 0, 700, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2});
    auto& [hmtxTag, hmtx] = tables[5];
    hmtxTag = 0x686D7478u;
    PutMany16(hmtx, {700, 0, 700, 0});
    auto& [locaTag, loca] = tables[6];
    locaTag = 0x6C6F6361u;
    PutMany16(loca, {0, 0, 0});
    auto& [maxpTag, maxp] = tables[7];
    maxpTag = 0x6D617870u;
    PutU32(maxp, 0x00010000);
    PutMany16(maxp, {2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    auto& [nameTag, name] = tables[8];
    nameTag = 0x6E616D65u;
    PutMany16(name, {0, 5, 66});
    const std::uint32_t family = static_cast<std::uint32_t>(nameBytes);
    const std::uint32_t lengths[5] = {family, 14, family, family, family};
    const std::uint32_t ids[5] = {1, 2, 4, 6, 16};
    std::uint32_t offset = 0;
    for (int r = 0; r < 5; ++r) {
        PutMany16(name, {3, 1, 0x0409, static_cast<std::int32_t>(ids[r]),
                         static_cast<std::int32_t>(lengths[r]), static_cast<std::int32_t>(offset)});
        offset += lengths[r];
    }
    putName(name, familyName);
    putName(name, L"Regular");
    putName(name, familyName);
    putName(name, familyName);
    putName(name, familyName);
    auto& [postTag, post] = tables[9];
    postTag = 0x706F7374u;
    PutU32(post, 0x00030000);
    post.insert(post.end(), 28, 0);

    std::vector<std::uint8_t> file;
    PutU32(file, 0x00010000);
    PutMany16(file, {10, 128, 3, 32});
    std::size_t dataOffset = 12 + 16 * tables.size();
    std::size_t headOffset = 0;
    std::vector<std::uint8_t> data;
    for (auto& [tag, bytes] : tables) {
        bytes.resize((bytes.size() + 3) / 4 * 4, 0);
        if (tag == 0x68656164u) headOffset = dataOffset;
        PutU32(file, tag);
        PutU32(file, Checksum(bytes, 0, bytes.size()));
        PutU32(file, static_cast<std::uint32_t>(dataOffset));
        PutU32(file, static_cast<std::uint32_t>(bytes.size()));
        dataOffset += bytes.size();
        data.insert(data.end(), bytes.begin(), bytes.end());
    }
    file.insert(file.end(), data.begin(), data.end());
    const std::uint32_t adjustment = 0xB1B0AFBAu - Checksum(file, 0, file.size());
    for (int i = 0; i < 4; ++i)
        file[headOffset + 8 + static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(adjustment >> (24 - 8 * i));

    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    return out &&
           out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size())) &&
           out.flush();
}

}  // namespace kvr::media
