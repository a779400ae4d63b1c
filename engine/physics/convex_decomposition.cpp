#include <algorithm>
#include <cmath>

#include "engine/physics/convex_decomposition.h"

namespace engine {

namespace {

// Orientation tests in double: the outlines come in floats, and a float cross product of nearly
// collinear corners flips sign on rounding, which turns a convex corner into a reflex one.
double Cross(Vector2 o, Vector2 a, Vector2 b)
{
    return (static_cast<double>(a.x) - o.x) * (static_cast<double>(b.y) - o.y) -
           (static_cast<double>(a.y) - o.y) * (static_cast<double>(b.x) - o.x);
}

double Length(Vector2 a, Vector2 b) { return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y); }

// Inside or on the edge of the counter-clockwise triangle abc.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c)
{
    return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool IsConvex(std::span<const Vector2> pts, const std::vector<int>& ring, double eps)
{
    size_t n = ring.size();
    for (size_t i = 0; i < n; ++i) {
        Vector2 a = pts[static_cast<size_t>(ring[(i + n - 1) % n])];
        Vector2 b = pts[static_cast<size_t>(ring[i])];
        Vector2 c = pts[static_cast<size_t>(ring[(i + 1) % n])];
        if (Cross(a, b, c) <= eps * Length(a, b) * Length(b, c))
            return false;
    }
    return true;
}

// The union of two counter-clockwise pieces that share the edge a->b in `p` (b->a in `q`).
std::vector<int> Join(const std::vector<int>& p, size_t pa, const std::vector<int>& q, size_t qb)
{
    // Walk p from b round to a, then q from (after a) round to (before b).
    std::vector<int> out;
    size_t np = p.size(), nq = q.size();
    for (size_t k = 0; k < np; ++k)
        out.push_back(p[(pa + 1 + k) % np]); // starts at b, ends at a
    for (size_t k = 2; k < nq; ++k)
        out.push_back(q[(qb + k) % nq]); // q is b, a, ...: skip both shared corners
    return out;
}

} // namespace

bool DecomposeConvex(std::span<const Vector2> outline, int maxVertices, std::vector<std::vector<int>>& pieces)
{
    pieces.clear();
    double extent = 0;
    for (Vector2 p : outline)
        extent = std::max({extent, std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y))});
    // Relative tolerances: outlines are authored in world units that may be tiny or large.
    const double weld = 1e-6 * std::max(extent, 1e-12);
    const double collinear = 1e-9;

    std::vector<int> ring;
    for (int i = 0; i < static_cast<int>(outline.size()); ++i)
        if (ring.empty() || Length(outline[static_cast<size_t>(ring.back())], outline[static_cast<size_t>(i)]) > weld)
            ring.push_back(i);
    while (ring.size() > 1 && Length(outline[static_cast<size_t>(ring.back())], outline[static_cast<size_t>(ring.front())]) <= weld)
        ring.pop_back();

    // Straight-through corners add nothing to the shape but block ear tests.
    for (bool removed = true; removed && ring.size() >= 3;) {
        removed = false;
        for (size_t i = 0; i < ring.size() && ring.size() >= 3; ++i) {
            size_t n = ring.size();
            Vector2 a = outline[static_cast<size_t>(ring[(i + n - 1) % n])];
            Vector2 b = outline[static_cast<size_t>(ring[i])];
            Vector2 c = outline[static_cast<size_t>(ring[(i + 1) % n])];
            if (std::fabs(Cross(a, b, c)) <= collinear * Length(a, b) * Length(b, c)) {
                ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i));
                removed = true;
            }
        }
    }
    if (ring.size() < 3)
        return false;

    double area2 = 0;
    for (size_t i = 0; i < ring.size(); ++i) {
        Vector2 a = outline[static_cast<size_t>(ring[i])];
        Vector2 b = outline[static_cast<size_t>(ring[(i + 1) % ring.size()])];
        area2 += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    if (area2 < 0)
        std::reverse(ring.begin(), ring.end());

    bool simple = true;
    std::vector<int> rest = ring;
    while (rest.size() > 3) {
        size_t n = rest.size();
        size_t ear = n;
        for (size_t i = 0; i < n && ear == n; ++i) {
            int ia = rest[(i + n - 1) % n], ib = rest[i], ic = rest[(i + 1) % n];
            Vector2 a = outline[static_cast<size_t>(ia)], b = outline[static_cast<size_t>(ib)],
                    c = outline[static_cast<size_t>(ic)];
            if (Cross(a, b, c) <= 0)
                continue; // reflex
            bool blocked = false;
            for (int j : rest) {
                if (j == ia || j == ib || j == ic)
                    continue;
                Vector2 p = outline[static_cast<size_t>(j)];
                // A corner of the outline that coincides with a corner of the ear does not block it
                // (outlines that touch themselves at a point).
                if (p == a || p == b || p == c)
                    continue;
                if (InTriangle(p, a, b, c)) {
                    blocked = true;
                    break;
                }
            }
            if (!blocked)
                ear = i;
        }
        if (ear == n) {
            // Clipping can leave a straight-through corner behind; it is no ear, but dropping it
            // changes nothing.
            size_t flat = n;
            for (size_t i = 0; i < n && flat == n; ++i) {
                Vector2 a = outline[static_cast<size_t>(rest[(i + n - 1) % n])], b = outline[static_cast<size_t>(rest[i])],
                        c = outline[static_cast<size_t>(rest[(i + 1) % n])];
                if (std::fabs(Cross(a, b, c)) <= collinear * Length(a, b) * Length(b, c))
                    flat = i;
            }
            if (flat != n) {
                rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(flat));
                continue;
            }
        }
        if (ear == n) {
            // No ear: the outline crosses itself. Cut the flattest convex corner so the walk ends.
            simple = false;
            double best = -1;
            for (size_t i = 0; i < n; ++i) {
                double c = Cross(outline[static_cast<size_t>(rest[(i + n - 1) % n])], outline[static_cast<size_t>(rest[i])],
                                 outline[static_cast<size_t>(rest[(i + 1) % n])]);
                if (c > best) {
                    best = c;
                    ear = i;
                }
            }
            if (best <= 0)
                break; // what is left turns the wrong way throughout
        }
        pieces.push_back({rest[(ear + n - 1) % n], rest[ear], rest[(ear + 1) % n]});
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(ear));
    }
    if (rest.size() == 3 && Cross(outline[static_cast<size_t>(rest[0])], outline[static_cast<size_t>(rest[1])],
                                  outline[static_cast<size_t>(rest[2])]) > 0)
        pieces.push_back(rest);
    else if (rest.size() == 3)
        simple = false;

    // Merge across shared edges while the result stays convex and small enough.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < pieces.size() && !merged; ++i)
            for (size_t j = i + 1; j < pieces.size() && !merged; ++j) {
                const auto& p = pieces[i];
                const auto& q = pieces[j];
                if (static_cast<int>(p.size() + q.size()) - 2 > maxVertices)
                    continue;
                for (size_t a = 0; a < p.size() && !merged; ++a) {
                    int va = p[a], vb = p[(a + 1) % p.size()];
                    for (size_t b = 0; b < q.size(); ++b) {
                        if (q[b] != vb || q[(b + 1) % q.size()] != va)
                            continue;
                        std::vector<int> joined = Join(p, a, q, b);
                        if (IsConvex(outline, joined, collinear)) {
                            pieces[i] = std::move(joined);
                            pieces.erase(pieces.begin() + static_cast<std::ptrdiff_t>(j));
                            merged = true;
                        }
                        break;
                    }
                }
            }
    }
    return simple;
}

} // namespace engine
