#include "foundation/NaturalOrder.h"

namespace zel {

namespace {
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
}  // namespace

bool naturalOrderLess(std::string_view a, std::string_view b)
{
    size_t i = 0, j = 0;
    int zeroTie = 0;  // first difference in leading zeros: <0 a first, >0 b first
    while (i < a.size() && j < b.size()) {
        if (isDigit(a[i]) && isDigit(b[j])) {
            size_t si = i, sj = j;
            while (si < a.size() && a[si] == '0')
                ++si;
            while (sj < b.size() && b[sj] == '0')
                ++sj;
            size_t ei = si, ej = sj;
            while (ei < a.size() && isDigit(a[ei]))
                ++ei;
            while (ej < b.size() && isDigit(b[ej]))
                ++ej;
            // Without leading zeros a longer run is a larger number; equal lengths compare by digit.
            if (ei - si != ej - sj)
                return ei - si < ej - sj;
            const int c = a.substr(si, ei - si).compare(b.substr(sj, ej - sj));
            if (c != 0)
                return c < 0;
            if (zeroTie == 0 && ei - i != ej - j)
                zeroTie = (ei - i < ej - j) ? -1 : 1;
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j])
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        ++i;
        ++j;
    }
    if (a.size() - i != b.size() - j)
        return a.size() - i < b.size() - j;
    return zeroTie < 0;
}

}  // namespace zel
