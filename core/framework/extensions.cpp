/*
 * Collects helpers for vectors, colliders, the transform tree and Unix times. They work on what
 * the caller passes in, apart from the read-write test at the end, which reads and replaces a
 * stored preference. The tree searches build on one another: the deep and path lookups go through
 * the direct-child search, so its rule of taking the first child with an equal name decides their
 * results.
 */
#include "core/framework/extensions.h"

#include <charconv>
#include <cmath>
#include <ctime>

#include "core/framework/stub.h"
#include "engine/io/preferences.h"
#include "engine/math/mathf.h"
#include "engine/physics/physics.h"

using engine::BoxCollider2D;
using engine::CircleCollider2D;
using engine::Collider2D;
using engine::Component;
using engine::JsonNode;
using engine::PolygonCollider2D;
using engine::Preferences;
using engine::SceneObject;
using engine::Transform;
using engine::Vector2;
using engine::Vector3;

namespace Library::Extensions {

// ---------------------------------------------------------------- vectors

Vector3 Vector3Extension::Lerp(Vector3 start, Vector3 end, float alpha, engine::Easing::Function curve)
{
    // Clamped before the curve sees it: 1.5 acts as 1, so the curve is not run past its end.
    alpha = engine::Mathf::Clamp01(alpha);
    return {curve(start.x, end.x, alpha), curve(start.y, end.y, alpha), curve(start.z, end.z, alpha)};
}

Vector3 Vector3Extension::Rotate2D(Vector3 v, Vector2 origin, float degrees)
{
    Vector2 r = Vector2Extension::Rotate({v.x, v.y}, origin, degrees);
    return {r.x, r.y, 0};
}

Vector2 Vector2Extension::Lerp(Vector2 start, Vector2 end, float alpha, engine::Easing::Function curve)
{
    alpha = engine::Mathf::Clamp01(alpha);
    return {curve(start.x, end.x, alpha), curve(start.y, end.y, alpha)};
}

Vector2 Vector2Extension::Rotate(Vector2 v, Vector2 origin, float degrees)
{
    // Single precision throughout, as callers compare against float results.
    float r = degrees * (engine::Mathf::PI / 180.f);
    // Turns the offset from `origin`, then adds `origin` back: (2, 1) about (1, 1) by 90 degrees
    // has offset (1, 0), which becomes (0, 1) and gives (1, 2), up to rounding.
    Vector2 d = v - origin;
    float c = std::cos(r), s = std::sin(r);
    return origin + Vector2{d.x * c - d.y * s, d.x * s + d.y * c};
}

// ---------------------------------------------------------------- colliders

void Collider2DExtension::CopyFrom(Collider2D& dest, const Collider2D& source)
{
    // The shape is copied only between colliders of the same kind; from a box to a circle just the
    // offset is taken over.
    if (auto* sb = dynamic_cast<const BoxCollider2D*>(&source)) {
        if (auto* db = dynamic_cast<BoxCollider2D*>(&dest))
            db->SetSize(sb->size());
    } else if (auto* sp = dynamic_cast<const PolygonCollider2D*>(&source)) {
        if (auto* dp = dynamic_cast<PolygonCollider2D*>(&dest))
            dp->SetPoints(sp->points());
    } else if (auto* sc = dynamic_cast<const CircleCollider2D*>(&source)) {
        if (auto* dc = dynamic_cast<CircleCollider2D*>(&dest))
            dc->SetRadius(sc->radius());
    }
    dest.SetOffset(source.offset());
}

bool Collider2DExtension::IsOverlapping(const Collider2D& a, const Collider2D& b)
{
    // Compares the bounds, not the outlines, so two shapes can count as overlapping without
    // touching.
    return a.bounds().Intersects(b.bounds());
}

// ---------------------------------------------------------------- hierarchy

Transform* TransformExtension::FindChildIncludingInactive(const Transform& parent, std::string_view name)
{
    for (int i = 0, n = parent.childCount(); i < n; ++i) {
        Transform* c = parent.GetChild(i);
        if (c->object()->name() == name)
            return c;
    }
    return nullptr;
}

// Looks at all direct children first, then searches each child's subtree to its full depth before
// the next. With A/x/N and B/N below the parent, the search for N returns A/x/N, though B/N lies
// higher.
Transform* TransformExtension::FindDeepChild(const Transform& parent, std::string_view name)
{
    if (Transform* direct = FindChildIncludingInactive(parent, name))
        return direct;
    for (int i = 0, n = parent.childCount(); i < n; ++i)
        if (Transform* found = FindDeepChild(*parent.GetChild(i), name))
            return found;
    return nullptr;
}

std::vector<Transform*> TransformExtension::FindAllDeepChildren(const Transform& parent, std::string_view name)
{
    // NOTE: of several direct children with the name only the first is listed itself; the others
    // contribute only what lies below them. Callers rely on the order, not on completeness.
    std::vector<Transform*> out;
    // Listed ahead of the matches below earlier siblings, even when it is the last child.
    if (Transform* direct = FindChildIncludingInactive(parent, name))
        out.push_back(direct);
    for (int i = 0, n = parent.childCount(); i < n; ++i)
        for (Transform* t : FindAllDeepChildren(*parent.GetChild(i), name))
            out.push_back(t);
    return out;
}

Transform* TransformExtension::FindByHierarchy(const Transform& parent, const std::vector<std::string>& names)
{
    // An empty list gives the parent itself. There is no backtracking: with two children named A
    // of which only the second holds B, the path A, B gives null.
    const Transform* at = &parent;
    for (const auto& n : names) {
        at = FindChildIncludingInactive(*at, n);
        if (!at)
            return nullptr;
    }
    return const_cast<Transform*>(at);
}

JsonNode TransformExtension::ToJSON(const Transform& t, JsonNode node)
{
    if (!node)
        node = JsonNode::Object();
    node.Set("localPosition", JsonNode::FromVector(t.localPosition()));
    node.Set("localScale", JsonNode::FromVector(t.localScale()));
    node.Set("localRotation", JsonNode::FromQuaternion(t.localRotation()));
    return node;
}

void TransformExtension::FromJSON(Transform& t, const JsonNode& node)
{
    // These are the keys ToJSON writes; renaming one means changing both methods.
    t.SetLocalPosition(node["localPosition"].AsVector3());
    t.SetLocalScale(node["localScale"].AsVector3());
    t.SetLocalRotation(node["localRotation"].AsQuaternion());
}

std::string ComponentExtension::GetAnalyticsName(const Component& c)
{
    std::string name = c.object()->name();
    // Ancestors are put in front, so a Button in a Panel in a Canvas gives "Canvas.Panel.Button";
    // renaming or moving any of them changes the result.
    for (const SceneObject* p = c.object()->parent(); p; p = p->parent())
        name = p->name() + "." + name;
    return name;
}

// ---------------------------------------------------------------- times

const DateTimeExtension::DateTime DateTimeExtension::EPOCH{};

std::int64_t DateTimeExtension::ToUnixTime(DateTime time)
{
    // The cast cuts towards zero: 1.9 s gives 1, and half a second before the epoch gives 0.
    return std::chrono::duration_cast<std::chrono::seconds>(time - EPOCH).count();
}

DateTimeExtension::DateTime DateTimeExtension::FromUnixTime(std::int64_t seconds)
{
    return EPOCH + std::chrono::seconds(seconds);
}

DateTimeExtension::DateTime DateTimeExtension::FromUnixTime(std::string_view text, DateTime defaultValue)
{
    std::int64_t seconds = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    // The whole text has to be the number: "-5" passes, while "12x", " 12", "+12" and an empty
    // text give the default without a log line.
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return defaultValue;
    // Far beyond any calendar the clock can hold: the conversion itself would overflow.
    constexpr std::int64_t limit = 253402300799; // 9999-12-31 23:59:59
    if (seconds > limit || seconds < -limit) {
        Stub::LogError("FromUnixTime: " + std::string(text) + " is out of range");
        return defaultValue;
    }
    return FromUnixTime(seconds);
}

namespace {
std::string FormatDateTime(DateTimeExtension::DateTime t)
{
    std::time_t tt = std::chrono::system_clock::to_time_t(t);
    std::tm tm{};
    // Formats in UTC, so the text does not depend on the device's time zone; EPOCH gives
    // "1970-01-01 00:00:00".
    gmtime_r(&tt, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}
} // namespace

void DateTimeExtension::RunReadWriteTest()
{
    // Read before the new time replaces it below. On a first run the default "0" is logged, with
    // the epoch as its date; a stored text that is no number shows the epoch as well.
    std::string last = Preferences::GetString("UNIX_TIME", "0");
    Stub::Log("LAST UNIX TIME : " + last);
    Stub::Log("LAST DATETIME : " + FormatDateTime(FromUnixTime(last, EPOCH)));
    std::string now = std::to_string(ToUnixTime(std::chrono::system_clock::now()));
    Preferences::SetString("UNIX_TIME", now);
    Stub::Log("Current UNIX TIME : " + now);
    Preferences::Save();
}

} // namespace Library::Extensions
