// Reading and writing helpers shared by the wall-part records: raising reads of floats, plain
// integers and switches, the lenient integer of old records, the trailing extension block
// that carries fields added after the record's layout was fixed, and the settings' setters.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace zel {

class ArchiveWriter;
class Loader;

namespace wallrec {

// Raise LoaderError when the value cannot be read.
float readF(Loader& loader);
int32_t readI(Loader& loader);
uint8_t readSw(Loader& loader);
std::string readText(Loader& loader);
// A varint taken only when it occupies at most 6 bytes; otherwise the position is restored and
// 0 is taken. Never raises.
int32_t readLenient(Loader& loader);

// The extension block: one length-prefixed string holding a stream of its own that starts with
// the given tag, followed by the fields. Readers of records without it see the tag missing and
// leave the position untouched, so the record that follows reads as before.
void writeExtension(ArchiveWriter& writer, std::string_view tag, const std::function<void(ArchiveWriter&)>& body);
// Calls body on the block's stream when the next bytes are such a block with that tag (the
// block is consumed); else leaves the position where it was and returns false. Never raises:
// a short or damaged block body keeps the fields it did not reach.
bool readExtension(Loader& loader, std::string_view tag, const std::function<void(Loader&)>& body);

// Floats within a tolerance (absolute).
inline bool near(float a, float b, float tolerance = 4e-4f)
{
    const float d = a - b;
    return d <= tolerance && d >= -tolerance;
}

// Setters of the wall-part settings: true when the field changed. A float is taken when it lies
// in (low, high] and differs from the field by more than 1e-4.
inline bool setBounded(float& field, float value, float low, float high)
{
    if (!(value > low && value <= high) || near(field, value, 1e-4f))
        return false;
    field = value;
    return true;
}
inline bool setExact(int32_t& field, int32_t value)
{
    if (field == value)
        return false;
    field = value;
    return true;
}
// Bar radii: above 0 up to 0.0202; margins 0.0199 .. 0.1001.
inline constexpr float kMaxRadius = 0.0202f;
inline constexpr float kMinMargin = 0.0199f, kMaxMargin = 0.1001f;

}  // namespace wallrec
}  // namespace zel
