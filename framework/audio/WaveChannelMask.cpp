#include "framework/audio/WaveChannelMask.h"

namespace vy::audio {

std::uint32_t StandardWaveChannelMask(int channels) {
    switch (channels) {
        case 1:
            return 0x4;
        case 2:
            return 0x3;
        case 3:
            return 0xB;
        case 4:
            return 0x33;
        case 5:
            return 0x37;
        case 6:
            return 0x3F;
        case 7:
            return 0x70F;
        case 8:
            return 0x63F;
        default:
            return 0;
    }
}

}  // namespace vy::audio
