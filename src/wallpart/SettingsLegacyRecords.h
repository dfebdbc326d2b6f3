// The per-part settings records of files older than version 284/290. Nothing uses their values:
// readers fill them only to step over their bytes. Each is stored only from version 226.
#pragma once

#include <array>
#include <cstdint>

namespace zel {

class Loader;

// 11 floats, 6 lenient integers, 2 plain integers; a failed float or plain integer raises.
struct subwall_beamSetting {
    std::array<float, 11> values{0.018f, 0.2f, 0.2f, 0.2f, 0.01f, 0.2f, 0.05f, 0.2f, 0.2f, 0.008f, 0.1f};
    std::array<int32_t, 8> counts{2, 2, 2, 6, 2, 2, 0, 0};
    void load(Loader& loader, int32_t version);
};

// 10 floats, 2 plain integers, from 255 one lenient integer.
struct Subwall_bodySetting {
    std::array<float, 10> values{0.05f, 0.25f, 0.004f, 0.2f, 0.2f, 0.15f, 0.1f, 0.1f, 0.005f, 0.03f};
    std::array<int32_t, 3> counts{0, 13, 2};
    void load(Loader& loader, int32_t version);
};

// 8 floats, 1 plain integer.
struct Subwall_endpointSetting {
    std::array<float, 8> values{0.007f, 0.2f, 0.004f, 0.2f, 0.75f, 0.003f, 0.05f, 0.15f};
    int32_t count = 8;
    void load(Loader& loader, int32_t version);
};

// 7 floats, from 255 one lenient integer.
struct SubwallSetting_flat {
    std::array<float, 9> values{0.006f, 0.016f, 0.2f, 0.3f, 0.1f, 0.008f, 0.3f, 0.005f, 0.03f};
    int32_t count = 0;
    void load(Loader& loader, int32_t version);
};

// 6 floats, from 255 two more floats.
struct SubwallSetting_link {
    std::array<float, 8> values{0.008f, 0.008f, 0.13f, 0.2f, 0.1f, 0.1f, 0.05f, 0.1f};
    void load(Loader& loader, int32_t version);
};

// 6 floats.
struct SubwallSetting_outside {
    std::array<float, 6> values{0.008f, 0.008f, 0.13f, 0.13f, 0.015f, 0.8f};
    void load(Loader& loader, int32_t version);
};

}  // namespace zel
