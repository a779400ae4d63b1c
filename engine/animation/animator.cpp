/*
 * Loads animator controllers from JSON and plays them, layer by layer, on a scene object. FromJson
 * turns names into indices once; Build then makes this animator's own playback slots, behaviours
 * and parameter values to match those indices. Play and the transitions merely record a new state
 * through EnterState, and the exit and enter callbacks it owes run later in RunEnterExit. Each
 * frame OnFrame gives every layer its owed callbacks, its time step with events, and at most one
 * transition. Callbacks can change anything, so generation and build counters tell the running
 * evaluation when it has been overtaken.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <nlohmann/json.hpp>

#include "engine/animation/playable_director.h"
#include "engine/core/access.h"
#include "engine/core/log.h"
#include "engine/core/registry.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

namespace engine {

using nlohmann::json;

namespace {

// Forgiving reads: a missing key or a value of another kind gives the default; numbers written
// as text ("2") read as numbers, as everywhere else in content files.
float ReadNumber(const json& j, const char* key, float fallback)
{
    if (!j.is_object() || !j.contains(key))
        return fallback;
    const json& v = j[key];
    if (v.is_number())
        return v.get<float>();
    if (v.is_string()) {
        const std::string& s = v.get_ref<const std::string&>();
        char* end = nullptr;
        float f = std::strtof(s.c_str(), &end);
        // The whole text has to be a number: "2" gives 2, while "2x" and an empty text give the
        // fallback.
        if (!s.empty() && end && *end == '\0')
            return f;
    }
    return fallback;
}

// As ReadNumber, clamped to the int range the way field tables clamp: a damaged file may hold 1e300
// (or "1e999") where an int belongs, and converting that unclamped is undefined behaviour.
int ReadInt(const json& j, const char* key, int fallback)
{
    // A JSON number is clamped directly, without a detour through float, which cannot hold an int
    // such as 16777217 exactly. Numbers written as text do take that detour below.
    if (j.is_object() && j.contains(key) && j[key].is_number())
        return ClampedNumber<int>(j[key]);
    return ClampedNumber<int>(json(ReadNumber(j, key, static_cast<float>(fallback))));
}

bool ReadFlag(const json& j, const char* key, bool fallback)
{
    if (!j.is_object() || !j.contains(key))
        return fallback;
    const json& v = j[key];
    if (v.is_boolean())
        return v.get<bool>();
    if (v.is_number())
        return v.get<double>() != 0;
    // Text is true for exactly "true"; "True" or "1" reads as false, not as the fallback.
    if (v.is_string())
        return v.get_ref<const std::string&>() == "true";
    return fallback;
}

std::string ReadText(const json& j, const char* key)
{
    if (!j.is_object() || !j.contains(key) || !j[key].is_string())
        return {};
    return j[key].get<std::string>();
}

const json& ReadArray(const json& j, const char* key)
{
    // Static, so the reference returned for a missing array outlives the call. Otherwise the
    // result points into j, which must then outlive the caller's loop.
    static const json empty = json::array();
    if (!j.is_object() || !j.contains(key) || !j[key].is_array())
        return empty;
    return j[key];
}

// Answers false for an unknown word and leaves `out` as it was; the caller skips such a parameter.
bool ParseParameterType(const std::string& s, AnimatorParameterType& out)
{
    if (s == "bool")
        out = AnimatorParameterType::Bool;
    else if (s == "int")
        out = AnimatorParameterType::Int;
    else if (s == "float")
        out = AnimatorParameterType::Float;
    else if (s == "trigger")
        out = AnimatorParameterType::Trigger;
    else
        return false;
    return true;
}

struct BehaviourEntry {
    std::string name;
    Animator::BehaviourFactory factory;
};

std::vector<BehaviourEntry>& Behaviours()
{
    // A function-local static is made on first use, so a behaviour can be registered even while
    // other files' globals are still being set up.
    static std::vector<BehaviourEntry> entries;
    return entries;
}

// A looping state shorter than a frame would otherwise loop (and fire its events) without bound
// in one frame; past this many passes the rest of the frame is skipped silently.
constexpr int MAX_PASSES_PER_FRAME = 64;

} // namespace

// ---------------------------------------------------------------- controller

int AnimatorLayer::FindState(std::string_view stateName) const
{
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName)
            return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view parameterName) const
{
    for (size_t i = 0; i < parameterList.size(); ++i)
        if (parameterList[i].name == parameterName)
            return static_cast<int>(i);
    return -1;
}

// The result is never null: text that cannot be parsed gives a controller without layers or
// parameters, and a faulty entry is dropped with a warning while the rest loads. Parameters and
// layers are read before transitions, because a transition is stored as indices into both.
std::shared_ptr<AnimatorController> AnimatorController::FromJson(std::string_view text, std::string name)
{
    auto c = std::make_shared<AnimatorController>();
    c->SetName(name);
    const std::string prefix = "AnimatorController \"" + name + "\": ";

    json root;
    try {
        root = json::parse(text);
    } catch (const json::exception& e) {
        Log::Warning(prefix + "cannot parse: " + e.what());
        return c;
    }
    if (!root.is_object()) {
        Log::Warning(prefix + "not a JSON object");
        return c;
    }

    for (const json& pj : ReadArray(root, "parameters")) {
        AnimatorParameter p;
        p.name = ReadText(pj, "name");
        std::string type = ReadText(pj, "type");
        if (p.name.empty() || !ParseParameterType(type, p.type)) {
            Log::Warning(prefix + "parameter \"" + p.name + "\" of unknown type \"" + type + "\" skipped");
            continue;
        }
        if (c->FindParameter(p.name) >= 0)
            continue; // the first of a name wins, as a lookup by name would see
        // A trigger shares the bool slot with bools, so its default is forced to false here; a
        // file cannot make a trigger start out set.
        p.defaultBool = p.type == AnimatorParameterType::Bool && ReadFlag(pj, "default", false);
        p.defaultInt = ReadInt(pj, "default", 0);
        p.defaultFloat = ReadNumber(pj, "default", 0);
        c->parameterList.push_back(std::move(p));
    }

    const json& layers = ReadArray(root, "layers");
    for (size_t li = 0; li < layers.size(); ++li) {
        const json& lj = layers[li];
        AnimatorLayer layer;
        layer.name = ReadText(lj, "name");
        // The base layer always counts fully; the layers above it start switched off unless the
        // file says otherwise, so that a hand layer does nothing until code raises it.
        layer.defaultWeight = std::clamp(ReadNumber(lj, "weight", li == 0 ? 1.f : 0.f), 0.f, 1.f);
        for (const json& sj : ReadArray(lj, "states")) {
            AnimatorState s;
            s.name = ReadText(sj, "name");
            // The first state of a name stays, and the later one is dropped with its events and
            // behaviours, so FindState has one answer for each name.
            if (layer.FindState(s.name) >= 0) {
                Log::Warning(prefix + "layer \"" + layer.name + "\" names state \"" + s.name + "\" twice");
                continue;
            }
            s.length = std::max(0.f, ReadNumber(sj, "length", 0));
            // Text such as "inf" is read as an infinite number; it becomes 0, which the player
            // treats as a state without a clip.
            if (!std::isfinite(s.length))
                s.length = 0;
            s.loop = ReadFlag(sj, "loop", false);
            for (const json& ej : ReadArray(sj, "events")) {
                AnimationEvent e;
                e.time = ReadNumber(ej, "time", 0);
                e.function = ReadText(ej, "function");
                if (e.function.empty()) {
                    Log::Warning(prefix + "state \"" + s.name + "\" has an event without a function");
                    continue;
                }
                // One argument per event: a string wins over an int, and an int over a float. A
                // key holding the wrong kind is passed over for the next.
                if (ej.contains("string") && ej["string"].is_string())
                    e.argument = ej["string"].get<std::string>();
                else if (ej.contains("int") && ej["int"].is_number())
                    e.argument = ClampedNumber<int>(ej["int"]);
                else if (ej.contains("float") && ej["float"].is_number())
                    e.argument = ej["float"].get<float>();
                s.events.push_back(std::move(e));
            }
            // FireEvents stops at the first event past its range and so relies on this order. The
            // sort is stable, so events at the same time fire in file order.
            std::stable_sort(s.events.begin(), s.events.end(),
                             [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
            for (const json& bj : ReadArray(sj, "behaviours"))
                if (bj.is_string())
                    s.behaviours.push_back(bj.get<std::string>());
            layer.states.push_back(std::move(s));
        }
        std::string def = ReadText(lj, "defaultState");
        layer.defaultState = def.empty() ? -1 : layer.FindState(def);
        if (!def.empty() && layer.defaultState < 0)
            Log::Warning(prefix + "layer \"" + layer.name + "\" has no state \"" + def + "\" (default state)");
        // A layer always starts somewhere while it has states: the first one stands in.
        if (layer.defaultState < 0 && !layer.states.empty())
            layer.defaultState = 0;
        c->layerList.push_back(std::move(layer));
    }

    for (const json& tj : ReadArray(root, "transitions")) {
        AnimatorTransition t;
        t.layer = ReadInt(tj, "layer", 0);
        std::string from = ReadText(tj, "from");
        std::string to = ReadText(tj, "to");
        const std::string what = prefix + "transition \"" + (from.empty() ? "any" : from) + "\" -> \"" + to + "\": ";
        if (t.layer < 0 || t.layer >= static_cast<int>(c->layerList.size())) {
            Log::Warning(what + "no layer " + std::to_string(t.layer));
            continue;
        }
        const AnimatorLayer& layer = c->layerList[static_cast<size_t>(t.layer)];
        // An empty "from" and the word "any" mean the same. A state actually named "any" therefore
        // cannot be given as a source.
        t.from = from.empty() || from == "any" ? AnimatorTransition::ANY_STATE : layer.FindState(from);
        t.to = layer.FindState(to);
        // FindState's -1 means a name that was not found; the "any" spellings did not look one up,
        // so they are left out of the test.
        if (t.from == -1 && !(from.empty() || from == "any")) {
            Log::Warning(what + "no state \"" + from + "\"");
            continue;
        }
        if (t.to < 0) {
            Log::Warning(what + "no state \"" + to + "\"");
            continue;
        }
        std::string trigger = ReadText(tj, "trigger");
        if (!trigger.empty()) {
            t.trigger = c->FindParameter(trigger);
            if (t.trigger < 0 || c->parameterList[static_cast<size_t>(t.trigger)].type != AnimatorParameterType::Trigger) {
                Log::Warning(what + "no trigger \"" + trigger + "\"");
                continue;
            }
        }
        std::string flag = ReadText(tj, "bool");
        if (!flag.empty()) {
            t.boolParameter = c->FindParameter(flag);
            if (t.boolParameter < 0 ||
                c->parameterList[static_cast<size_t>(t.boolParameter)].type != AnimatorParameterType::Bool) {
                Log::Warning(what + "no bool \"" + flag + "\"");
                continue;
            }
            // A bool condition without a "value" waits for true. When a trigger is named as well,
            // FindTransition wants both to hold.
            t.boolValue = ReadFlag(tj, "value", true);
        }
        // Without a condition a transition would fire every frame; it waits for the clip's end.
        t.atEnd = ReadFlag(tj, "atEnd", false) || (t.trigger < 0 && t.boolParameter < 0);
        c->transitionList.push_back(t);
    }
    // "any" transitions win over the current state's own.
    std::stable_partition(c->transitionList.begin(), c->transitionList.end(),
                          [](const AnimatorTransition& t) { return t.from == AnimatorTransition::ANY_STATE; });
    return c;
}

// ---------------------------------------------------------------- animator

// One evaluation of one layer. Event receivers and behaviours may play another state, swap the
// controller, deactivate the object or destroy it outright; the walk stops as soon as any of that
// happened, rather than go on with stale state (or freed memory).
struct Animator::Walk {
    // Reads null once the animator is destroyed. The other members are copies of its counters from
    // when the layer's turn began.
    Ref<Animator> self;
    unsigned build = 0;
    int layer = 0;
    unsigned generation = 0;

    // The order of the tests matters: the animator must still exist before its counters are read,
    // and the build must be the same before the layer index is used, since a rebuild may leave
    // fewer layers.
    bool Over() const
    {
        Animator* a = self.Get();
        return !a || a->buildCount != build || !a->isActiveAndEnabled() ||
               a->playback[static_cast<size_t>(layer)].generation != generation;
    }
};

void Animator::RegisterBehaviour(std::string name, BehaviourFactory factory)
{
    // A known name gets the new factory in place. Behaviours already made are untouched; the new
    // factory is used from an animator's next Build.
    for (auto& e : Behaviours())
        if (e.name == name) {
            e.factory = std::move(factory);
            return;
        }
    Behaviours().push_back({std::move(name), std::move(factory)});
}

// Rebuilds even when given the controller it already has, so the call also starts every layer
// over.
void Animator::SetController(std::shared_ptr<AnimatorController> c)
{
    controllerAsset = std::move(c);
    Build();
}

void Animator::EnsureBuilt() const
{
    // NOTE: lazily built from const readers; components are never const objects, so this is sound.
    if (builtFor != controllerAsset)
        const_cast<Animator*>(this)->Build();
}

// Starts from nothing, so old behaviours and parameter values are dropped. The raised count tells
// an evaluation in progress that its indices and references are out of date. Without a controller
// there are no layers, and the accessors answer with their empty values.
void Animator::Build()
{
    builtFor = controllerAsset;
    ++buildCount;
    playback.clear();
    values.clear();
    if (!controllerAsset)
        return;
    const auto& layers = controllerAsset->layers();
    playback.resize(layers.size());
    for (size_t li = 0; li < layers.size(); ++li) {
        auto& perState = playback[li].behaviours;
        // One list per state, at the state's own index. The behaviours are made for this animator,
        // so animators sharing a controller do not share them.
        perState.resize(layers[li].states.size());
        for (size_t si = 0; si < layers[li].states.size(); ++si)
            for (const std::string& name : layers[li].states[si].behaviours) {
                auto it = std::find_if(Behaviours().begin(), Behaviours().end(),
                                       [&](const BehaviourEntry& e) { return e.name == name; });
                // An unregistered name, an empty factory and a factory that answers null all end
                // in the same warning, and the state plays without that behaviour.
                auto b = it != Behaviours().end() && it->factory ? it->factory() : nullptr;
                if (b)
                    perState[si].push_back(std::move(b));
                else
                    Log::Warning("Animator on '" + (object() ? object()->name() : std::string("?")) +
                                 "': unknown state behaviour \"" + name + "\"");
            }
    }
    // Parallel to the controller's parameters, and sized before Restart, which writes every entry.
    values.resize(controllerAsset->parameters().size());
    Restart();
}

// Puts parameters, layer weights and states back to the controller's defaults. Values set by code
// are lost, and a layer without states is given state -1.
void Animator::Restart()
{
    if (!controllerAsset)
        return;
    const auto& params = controllerAsset->parameters();
    for (size_t i = 0; i < params.size(); ++i)
        values[i] = {params[i].defaultBool, params[i].defaultInt, params[i].defaultFloat};
    const auto& layers = controllerAsset->layers();
    for (size_t li = 0; li < layers.size(); ++li) {
        auto& p = playback[li];
        p.entered = -1; // what played before is forgotten, without its exit
        p.weight = layers[li].defaultWeight;
        EnterState(static_cast<int>(li), layers[li].defaultState, 0);
    }
}

// Records the change and runs no callback, so it can be called from inside one. `entered` is left
// alone: it still names the state whose enter callback ran, and that one is owed the exit. Playing
// A and then B between two frames therefore enters B alone, and A gets neither callback.
void Animator::EnterState(int layer, int state, float seconds)
{
    auto& p = playback[static_cast<size_t>(layer)];
    p.state = state;
    p.time = seconds;
    p.passes = 0;
    p.fresh = true;
    p.wrapped = false;
    p.enterPending = state >= 0;
    // Raised even when the same state is played again, so a restart from an event receiver is
    // noticed too.
    ++p.generation;
}

void Animator::OnEnabled()
{
    // Enabling starts over in both cases; a Build with a controller ends in a Restart of its own.
    if (builtFor != controllerAsset)
        Build();
    else
        Restart();
}

// CurrentState answers the new state at once, while the callbacks wait for the next evaluation.
// Playing the state that already plays restarts it. An unknown layer or state is logged and
// changes nothing.
void Animator::Play(std::string_view stateName, int layer, float normalizedTime)
{
    EnsureBuilt();
    if (!controllerAsset)
        return;
    if (layer < 0 || layer >= layerCount()) {
        Log::Warning("Animator.Play: no layer " + std::to_string(layer) + " for state \"" + std::string(stateName) + "\"");
        return;
    }
    const AnimatorLayer& l = controllerAsset->layers()[static_cast<size_t>(layer)];
    int state = l.FindState(stateName);
    if (state < 0) {
        Log::Warning("Animator.Play: state \"" + std::string(stateName) + "\" not found on layer " +
                     std::to_string(layer) + " of '" + (object() ? object()->name() : std::string("?")) + "'");
        return;
    }
    const AnimatorState& s = l.states[static_cast<size_t>(state)];
    // Negative, infinite and not-a-number positions all start the state at its beginning.
    float n = std::isfinite(normalizedTime) ? std::max(0.f, normalizedTime) : 0.f;
    EnterState(layer, state, 0);
    auto& p = playback[static_cast<size_t>(layer)];
    if (s.length <= 0)
        return;
    // For a loop of 4 seconds, a position of 2.25 is two passes done and 1 second into the third.
    // Events before that point are not fired, since the next step begins there.
    if (s.loop) {
        float whole = std::floor(n);
        // Capped before the cast, because converting a float too large for int is undefined.
        p.passes = static_cast<int>(std::min(whole, 1e6f));
        p.time = (n - whole) * s.length;
    } else {
        // A position past 1 puts a non-looping state at its end.
        p.time = std::min(n, 1.f) * s.length;
    }
}

// Null without a controller, for an unknown name, or when the parameter is of another type.
// Setters then do nothing and getters give false or 0, without a warning. The pointer goes into
// `values`, so it must not be kept across a rebuild.
Animator::ParameterValue* Animator::FindValue(std::string_view name, AnimatorParameterType type)
{
    EnsureBuilt();
    if (!controllerAsset)
        return nullptr;
    int i = controllerAsset->FindParameter(name);
    if (i < 0 || controllerAsset->parameters()[static_cast<size_t>(i)].type != type)
        return nullptr;
    return &values[static_cast<size_t>(i)];
}

const Animator::ParameterValue* Animator::FindValue(std::string_view name, AnimatorParameterType type) const
{
    return const_cast<Animator*>(this)->FindValue(name, type);
}

// The trigger stays set until a transition uses it, ResetTrigger clears it or the animator
// restarts, so one set too early can still act later.
void Animator::SetTrigger(std::string_view name)
{
    if (auto* v = FindValue(name, AnimatorParameterType::Trigger))
        v->b = true;
}

void Animator::ResetTrigger(std::string_view name)
{
    if (auto* v = FindValue(name, AnimatorParameterType::Trigger))
        v->b = false;
}

void Animator::SetBool(std::string_view name, bool value)
{
    if (auto* v = FindValue(name, AnimatorParameterType::Bool))
        v->b = value;
}

bool Animator::GetBool(std::string_view name) const
{
    const auto* v = FindValue(name, AnimatorParameterType::Bool);
    return v && v->b;
}

// Floats and ints are stored for GetFloat and GetInteger; FindTransition tests triggers and bools
// and does not look at them.
void Animator::SetFloat(std::string_view name, float value)
{
    if (auto* v = FindValue(name, AnimatorParameterType::Float))
        v->f = value;
}

float Animator::GetFloat(std::string_view name) const
{
    const auto* v = FindValue(name, AnimatorParameterType::Float);
    return v ? v->f : 0.f;
}

void Animator::SetInteger(std::string_view name, int value)
{
    if (auto* v = FindValue(name, AnimatorParameterType::Int))
        v->i = value;
}

int Animator::GetInteger(std::string_view name) const
{
    const auto* v = FindValue(name, AnimatorParameterType::Int);
    return v ? v->i : 0;
}

int Animator::layerCount() const
{
    // Building here is what lets the callers index `playback` and the controller's layers with one
    // checked number.
    EnsureBuilt();
    return static_cast<int>(playback.size());
}

// A layer out of range is ignored. The weight set here lasts until the animator restarts, which
// brings back the controller's default.
void Animator::SetLayerWeight(int layer, float weight)
{
    if (layer >= 0 && layer < layerCount())
        playback[static_cast<size_t>(layer)].weight = std::clamp(weight, 0.f, 1.f);
}

float Animator::GetLayerWeight(int layer) const
{
    if (layer < 0 || layer >= layerCount())
        return 0;
    return playback[static_cast<size_t>(layer)].weight;
}

// Null for a layer out of range or without states. The state belongs to the controller, so the
// pointer holds as long as something keeps that controller alive.
const AnimatorState* Animator::CurrentState(int layer) const
{
    if (layer < 0 || layer >= layerCount())
        return nullptr;
    int s = playback[static_cast<size_t>(layer)].state;
    if (s < 0)
        return nullptr;
    return &controllerAsset->layers()[static_cast<size_t>(layer)].states[static_cast<size_t>(s)];
}

std::string Animator::GetCurrentStateName(int layer) const
{
    const AnimatorState* s = CurrentState(layer);
    return s ? s->name : std::string();
}

float Animator::GetCurrentStateLength(int layer) const
{
    const AnimatorState* s = CurrentState(layer);
    return s ? s->length : 0.f;
}

// Counts finished loops: two passes done and 1 second into a 4 second loop gives 2.25. A state
// without a clip gives 1, in line with AtEnd.
float Animator::GetCurrentNormalizedTime(int layer) const
{
    const AnimatorState* s = CurrentState(layer);
    if (!s)
        return 0;
    if (s->length <= 0)
        return 1;
    const auto& p = playback[static_cast<size_t>(layer)];
    return static_cast<float>(p.passes) + p.time / s->length;
}

bool Animator::IsInState(std::string_view stateName, int layer) const
{
    const AnimatorState* s = CurrentState(layer);
    return s && s->name == stateName;
}

bool Animator::AtEnd(int layer) const
{
    const AnimatorState* s = CurrentState(layer);
    if (!s)
        return false;
    if (s->length <= 0)
        return true;
    const auto& p = playback[static_cast<size_t>(layer)];
    // A loop is at its end just for the evaluation in which it wrapped; the next Advance clears
    // the flag. A non-looping state stays at its end until it is left.
    return s->loop ? p.wrapped : p.time >= s->length;
}

// Answers the index of the first transition that may go now, or -1. List order is priority, with
// the "any" transitions in front. The caller passes `atEnd`, because Advance asks at the wrap
// itself. Nothing is used up here; TakeTransition clears the trigger.
int Animator::FindTransition(int layer, bool atEnd) const
{
    const auto& p = playback[static_cast<size_t>(layer)];
    const auto& list = controllerAsset->transitions();
    for (size_t i = 0; i < list.size(); ++i) {
        const AnimatorTransition& t = list[i];
        if (t.layer != layer || (t.from != AnimatorTransition::ANY_STATE && t.from != p.state))
            continue;
        if (t.atEnd && !atEnd)
            continue;
        if (t.trigger >= 0 && !values[static_cast<size_t>(t.trigger)].b)
            continue;
        if (t.boolParameter >= 0 && values[static_cast<size_t>(t.boolParameter)].b != t.boolValue)
            continue;
        // From "any", a held condition would restart the target every frame; only a trigger (which
        // is used up) may restart the state that plays.
        if (t.from == AnimatorTransition::ANY_STATE && t.to == p.state && t.trigger < 0)
            continue;
        return static_cast<int>(i);
    }
    return -1;
}

void Animator::OnFrame()
{
    // Catches a controller that is not the one last built for, before `playback` is used.
    EnsureBuilt();
    if (!controllerAsset)
        return;
    // NOTE: held for the whole evaluation: a receiver may swap the controller, and the state being
    // walked (its events, its name) belongs to the old one.
    std::shared_ptr<AnimatorController> keep = controllerAsset;
    const float dt = Time::deltaTime();
    Walk walk{this, buildCount, 0, 0};
    for (int layer = 0; layer < static_cast<int>(keep->layers().size()); ++layer) {
        walk.layer = layer;
        walk.generation = playback[static_cast<size_t>(layer)].generation;
        if (walk.Over() || !RunEnterExit(walk))
            continue;
        walk.generation = playback[static_cast<size_t>(layer)].generation;
        const AnimatorState* s = CurrentState(layer);
        if (!s)
            continue;
        // False means a receiver changed something under this layer, so no transition is looked
        // for on top of that change.
        if (Advance(walk, *s, dt))
            TakeTransition(walk);
        // The generation is left out of this test on purpose: a state change on this layer ends
        // its own turn, and the layers after it still run. A destroyed, rebuilt or disabled
        // animator ends the frame.
        if (!walk.self || walk.self->buildCount != walk.build || !walk.self->isActiveAndEnabled())
            return;
    }
}

// Runs exit and enter callbacks owed since the last evaluation. Answers false when the walk was
// overtaken by a callback.
bool Animator::RunEnterExit(Walk& walk)
{
    auto* p = &playback[static_cast<size_t>(walk.layer)];
    if (!p->enterPending)
        return true;
    // Cleared before the callbacks run, so that a Play made inside one sets it again and is not
    // lost.
    p->enterPending = false;
    // These names belong to the controller, which OnFrame holds for the whole evaluation.
    const auto& states = controllerAsset->layers()[static_cast<size_t>(walk.layer)].states;
    auto call = [&](int state, bool enter) {
        const std::string& name = states[static_cast<size_t>(state)].name;
        auto& list = playback[static_cast<size_t>(walk.layer)].behaviours[static_cast<size_t>(state)];
        for (size_t i = 0; i < list.size(); ++i) {
            StateBehaviour* b = list[i].get();
            auto fn = [&] { enter ? b->OnStateEnter(*this, name, walk.layer) : b->OnStateExit(*this, name, walk.layer); };
            if (auto* w = World::TryCurrent())
                WorldAccess::Guard(*w, *this, enter ? "OnStateEnter" : "OnStateExit", fn);
            else
                fn();
            // Tests less than Over does: a behaviour that plays another state does not keep the
            // rest of the list from being called. A rebuild does stop it, because it clears the
            // very list being walked.
            if (!walk.self || walk.self->buildCount != walk.build)
                return false;
        }
        return true;
    };
    if (p->entered >= 0) {
        int old = p->entered;
        // Forgotten before the exit runs, so a state gets one exit for each enter.
        p->entered = -1;
        if (!call(old, false))
            return false;
        // Fetched again, as the callbacks in between were free to change the playback.
        p = &playback[static_cast<size_t>(walk.layer)];
    }
    // An exit callback may have played yet another state: enter whatever is current now.
    p->enterPending = false;
    // When A's exit plays C while B was due, C is entered here and B gets no callback. The
    // generation has moved on by then, so the method answers false and C's time starts with the
    // next frame. A Play from an enter callback stays pending until then as well.
    p->entered = p->state;
    if (p->state >= 0 && !call(p->state, true))
        return false;
    return !walk.Over();
}

// Moves the state's time on by dt and fires the events passed. Answers false when the walk was
// overtaken.
bool Animator::Advance(Walk& walk, const AnimatorState& s, float dt)
{
    auto& p = playback[static_cast<size_t>(walk.layer)];
    // A state's first step includes an event lying exactly at its start; later steps leave out
    // their start, which the step before has covered.
    bool inclusive = p.fresh;
    p.fresh = false;
    p.wrapped = false;
    const float length = s.length;
    if (!s.loop || length <= 0) {
        // A non-looping state stays at its end; a state without a clip stays at 0.
        float from = p.time;
        // At the end `from` and `to` are equal and the start is excluded, so an event at the very
        // end fires once and not every frame. A length of 0 keeps the time at 0.
        float to = std::min(from + std::max(dt, 0.f), length);
        p.time = to;
        // FireEvents answers true when overtaken and Advance answers false, hence the negation
        // here and below.
        return !FireEvents(walk, s, from, to, inclusive);
    }
    float from = p.time;
    float remaining = std::max(dt, 0.f);
    // One turn for each time the clip's end is reached. With a length of 1, a time of 0.75 and a
    // dt of 0.5, the first turn fires (0.75, 1] and the second [0, 0.25], ending with one more
    // pass and a time of 0.25.
    for (int pass = 0;; ++pass) {
        float to = from + remaining;
        if (to < length) {
            p.time = to;
            return !FireEvents(walk, s, from, to, inclusive);
        }
        remaining = to - length;
        if (pass >= MAX_PASSES_PER_FRAME) {
            float skipped = std::floor(remaining / length);
            // The 1 is the pass that ends in this turn, already taken off `remaining`. With a
            // length of 0.25 and a dt of 20 from time 0, 64 passes have fired, 3.75 seconds
            // remain, 15 passes are skipped, and 64 + 15 + 1 makes the full 80.
            p.passes += static_cast<int>(std::min(skipped, 1e6f)) + 1;
            p.time = remaining - skipped * length;
            p.wrapped = true;
            return true;
        }
        // Written before the events fire: a receiver then sees the new pass, and `p` is not
        // touched after a receiver that may have rebuilt the playback.
        p.time = 0;
        p.passes += 1;
        p.wrapped = true;
        if (FireEvents(walk, s, from, length, inclusive))
            return false;
        // Leave at the end rather than play into the next loop when a transition is ready to go.
        if (FindTransition(walk.layer, true) >= 0)
            return true;
        // The new pass begins at 0, and nothing has fired there yet, so an event at time 0 belongs
        // to this step.
        from = 0;
        inclusive = true;
    }
}

// Fires the events in (from, to], or [from, to] when the state has just started. Answers true when
// the walk was overtaken by a receiver.
bool Animator::FireEvents(Walk& walk, const AnimatorState& s, float from, float to, bool inclusive)
{
    for (const AnimationEvent& e : s.events) {
        if (e.time > to)
            break;
        // An event at 0.4 fires in the step (0.2, 0.4] and is left out of (0.4, 0.6]. An event
        // later than the state's length is not reached, since `to` stops at the length.
        if (e.time < from || (e.time == from && !inclusive))
            continue;
        SceneObject& o = *object();
        if (!o.SendMessage(e.function, e.argument)) {
            // Reported once for each function name on this animator, as a looping state would
            // otherwise log the same line on every pass.
            if (std::find(reportedEvents.begin(), reportedEvents.end(), e.function) == reportedEvents.end()) {
                reportedEvents.push_back(e.function);
                Log::Warning("AnimationEvent \"" + e.function + "\" on '" + o.name() + "' has no receiver");
            }
        }
        // Asked after each message, because the receiver may have destroyed this animator or left
        // the state whose events are being walked.
        if (walk.Over())
            return true;
    }
    return false;
}

// Takes the first transition whose condition holds, running the exit and enter callbacks now.
bool Animator::TakeTransition(Walk& walk)
{
    auto& p = playback[static_cast<size_t>(walk.layer)];
    int i = FindTransition(walk.layer, AtEnd(walk.layer));
    if (i < 0)
        return false;
    const AnimatorTransition& t = controllerAsset->transitions()[static_cast<size_t>(i)];
    // Used up before the callbacks run, so an enter callback can set it again for a later
    // transition. Layers share the parameters and are evaluated from 0 up: a trigger taken on
    // layer 0 is gone when layer 1 looks for it in the same frame.
    if (t.trigger >= 0)
        values[static_cast<size_t>(t.trigger)].b = false;
    EnterState(walk.layer, t.to, 0);
    // Takes over the generation that EnterState has just raised; otherwise RunEnterExit would
    // mistake this method's own change for an overtaking one.
    walk.generation = p.generation;
    RunEnterExit(walk);
    return true;
}

// Ties the two animation components to the names a lookup by text uses.
void RegisterAnimationComponents()
{
    ComponentRegistry::Register<Animator>("Animator");
    ComponentRegistry::Register<PlayableDirector>("PlayableDirector");
}

} // namespace engine
