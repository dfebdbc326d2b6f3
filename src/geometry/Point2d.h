// A plan point or direction in double precision, for the routines that keep plans exact
// beyond float (line networks, segment processors).
#pragma once

#include <cmath>

namespace zel {

struct Point2d {
    double x = 0;
    double y = 0;

    constexpr Point2d operator+(const Point2d& o) const { return {x + o.x, y + o.y}; }
    constexpr Point2d operator-(const Point2d& o) const { return {x - o.x, y - o.y}; }
    constexpr Point2d operator*(double s) const { return {x * s, y * s}; }
    constexpr Point2d operator-() const { return {-x, -y}; }
    constexpr bool operator==(const Point2d&) const = default;
    constexpr double dot(const Point2d& o) const { return x * o.x + y * o.y; }
    constexpr double cross(const Point2d& o) const { return x * o.y - y * o.x; }
    double length() const { return std::sqrt(x * x + y * y); }
    double distance(const Point2d& o) const { return (*this - o).length(); }
    // Unit vector; zero stays zero.
    Point2d unit() const
    {
        const double len = length();
        return len > 0 ? Point2d{x / len, y / len} : Point2d{};
    }
};

}  // namespace zel
