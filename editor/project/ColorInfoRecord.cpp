#include "editor/project/ColorInfoRecord.h"

#include <algorithm>
#include <string>

namespace kvr::project {

using vy::platform::Json;

void WriteColorInfo(Json& object, const char* prefix, const ColorInfo& info) {
    const std::string p = prefix ? prefix : "";
    object.Set(p + "Matrix", ColorMatrixToken(info.matrix))
        .Set(p + "Range", ColorRangeToken(info.range))
        .Set(p + "Transfer", ColorTransferToken(info.transfer))
        .Set(p + "Primaries", ColorPrimariesToken(info.primaries))
        .Set(p + "BitDepth", static_cast<unsigned>(info.bitDepth == 0 ? 8 : info.bitDepth));
}

void ReadColorInfo(const Json& object, const char* prefix, ColorInfo& info) {
    const std::string p = prefix ? prefix : "";
    ParseColorMatrix(object[p + "Matrix"].AsString("auto").c_str(), info.matrix);
    ParseColorRange(object[p + "Range"].AsString("auto").c_str(), info.range);
    ParseColorTransfer(object[p + "Transfer"].AsString("auto").c_str(), info.transfer);
    ParseColorPrimaries(object[p + "Primaries"].AsString("auto").c_str(), info.primaries);
    const long long depth = object[p + "BitDepth"].AsInt(info.bitDepth == 0 ? 8 : info.bitDepth);
    info.bitDepth = static_cast<std::uint8_t>(std::clamp<long long>(depth, 1, 16));
}

}  // namespace kvr::project
