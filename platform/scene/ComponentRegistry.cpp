// SPDX-License-Identifier: MIT
#include "platform/scene/ComponentRegistry.h"

#include "platform/core/ParseDecimal.h"
#include "platform/scene/Engine.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace platform {

// Turns scene JSON into typed values and bindings at load, and runs those bindings later. The
// readers check shape and range and throw FieldError; JsonBindings resolves each target and method
// through the FieldContext and parses a float argument once, so Invoke never parses. Whatever
// Invoke overload is used, the call passes through Guarded, which raises the shared inCall flag
// around it: a nested call through the same binding or a copy finds the flag set, is reported to
// the scene manager and returns.
template <class Call> void Binding::Guarded(const Call& call) const {
    if (*inCall) {
        target->GetEngine().scenes.ReportError(
            origin + ": " + method->name + " of \"" + target->Object().Path() +
            "\" calls back into this binding before it returns (a cycle of bindings); the call "
            "is cut");
        return;
    }
    // Shared by the copies a caller iterates, and kept alive by this frame
    // even if the call replaces the binding list it came from.
    const std::shared_ptr<bool> running = inCall;
    *running = true;
    // Lowers the flag on every way out, an exception included; otherwise one throwing method would
    // leave this binding cut for good.
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{*running};
    call();
}

// An unresolved binding does nothing. Without a bound argument, a text method receives "" and a
// float method 0.
void Binding::Invoke() const {
    if (!target || !method) {
        return;
    }
    if (method->call) {
        Guarded([&] { method->call(*target); });
    } else if (method->callText) {
        Guarded([&] { method->callText(*target, arg.value_or("")); });
    } else if (method->callFloat) {
        Guarded([&] { method->callFloat(*target, argValue.value_or(0.0f)); });
    }
}

// A bound argument wins over the passed value: with arg "2", a slider at 0.7 still calls the
// method with 2. Invoke() also handles the null target.
void Binding::Invoke(float value) const {
    if (target && method && method->callFloat && !arg) {
        Guarded([&] { method->callFloat(*target, value); });
    } else {
        Invoke();
    }
}

void Binding::Invoke(const std::string& text) const {
    if (target && method && method->callText && !arg) {
        Guarded([&] { method->callText(*target, text); });
    } else {
        Invoke();
    }
}

// Names are compared in registration order, so the first of two equal names wins. The pointer
// leads into the vector and may dangle once a field is added.
const FieldInfo* ComponentType::FindField(const std::string& field) const {
    for (const auto& f : fields) {
        if (f.name == field) {
            return &f;
        }
    }
    return nullptr;
}

const MethodInfo* ComponentType::FindMethod(const std::string& method) const {
    for (const auto& m : methods) {
        if (m.name == method) {
            return &m;
        }
    }
    return nullptr;
}

// The pointer stays valid while other types are registered, since map nodes do not move;
// registering the same name again rewrites that entry in place.
const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it != types_.end() ? &it->second : nullptr;
}

std::string ComponentRegistry::NameOf(const Component& component) const {
    return NameOf(typeid(component));
}

// Matches the exact class only: an unregistered class derived from a registered one yields "".
std::string ComponentRegistry::NameOf(const std::type_info& type) const {
    auto it = names_.find(std::type_index(type));
    return it != names_.end() ? it->second : std::string();
}

namespace detail {

std::string Describe(const nlohmann::json& v) {
    constexpr std::size_t kShown = 60;
    // The replace handler substitutes invalid UTF-8, where the default one would throw while an
    // error message is being built.
    std::string text = v.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    if (text.size() > kShown) {
        // If a two-byte character fills bytes 59 and 60, byte 60 is a continuation, so the cut
        // moves back to 59 and drops the character whole.
        std::size_t cut = kShown;
        // Never inside a UTF-8 sequence.
        while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
            --cut;
        }
        text.resize(cut);
        text += "...";
    }
    return text;
}

namespace {

std::string RangeText(NumberRange range) {
    auto number = [](double d) {
        nlohmann::json j = d;
        // Whole numbers print as integers, so a limit of 1e6 reads 1000000 and not 1000000.0. The
        // 1e15 bound keeps the cast well inside long long.
        if (d == std::floor(d) && std::fabs(d) < 1e15) {
            j = static_cast<long long>(d);
        }
        return j.dump();
    };
    return "from " + number(range.min) + " to " + number(range.max);
}

// A finite number within `range`, or a FieldError saying what was expected.
double Number(const nlohmann::json& v, NumberRange range, const char* kind) {
    if (!v.is_number()) {
        throw FieldError(std::string("expected ") + kind + ", got " + Describe(v));
    }
    const double d = v.get<double>();
    // NaN needs the explicit test, because it compares false against both limits and would pass.
    // The limits themselves are accepted.
    if (!std::isfinite(d) || d < range.min || d > range.max) {
        throw FieldError(std::string("expected ") + kind + " " + RangeText(range) + ", got " +
                         Describe(v));
    }
    return d;
}

} // namespace

float JsonFloat(const nlohmann::json& v, NumberRange range) {
    return static_cast<float>(Number(v, range, "a number"));
}

int JsonInt(const nlohmann::json& v, NumberRange range) {
    // Narrowing the range to what an int holds keeps the final cast defined, whatever range the
    // field states. The error message then shows the narrowed limits.
    range.min = std::max(range.min, static_cast<double>(std::numeric_limits<int>::min()));
    range.max = std::min(range.max, static_cast<double>(std::numeric_limits<int>::max()));
    const double d = Number(v, range, "a whole number");
    // Judged by value, not by JSON type: 3.0 is accepted as 3, while 3.5 is refused.
    if (d != std::floor(d)) {
        throw FieldError("expected a whole number, got " + Describe(v));
    }
    return static_cast<int>(d);
}

bool JsonBool(const nlohmann::json& v) {
    if (!v.is_boolean()) {
        throw FieldError("expected true or false, got " + Describe(v));
    }
    return v.get<bool>();
}

std::string JsonString(const nlohmann::json& v) {
    if (!v.is_string()) {
        throw FieldError("expected a string, got " + Describe(v));
    }
    return v.get<std::string>();
}

namespace {
// Reads a list of min to max numbers, both inclusive; `what` is the expected shape as the messages
// show it.
std::vector<float> Floats(const nlohmann::json& v, std::size_t min, std::size_t max,
                          const char* what) {
    if (!v.is_array() || v.size() < min || v.size() > max) {
        throw FieldError(std::string("expected ") + what + ", got " + Describe(v));
    }
    std::vector<float> out;
    for (const auto& item : v) {
        if (!item.is_number()) {
            throw FieldError(std::string("expected ") + what + ", got " + Describe(v));
        }
        // Puts the shape before the element's own complaint, as in "expected [x, y]: expected a
        // number from -1000000 to 1000000, got 2000000".
        try {
            out.push_back(JsonFloat(item));
        } catch (const FieldError& e) {
            throw FieldError(std::string("expected ") + what + ": " + e.what());
        }
    }
    return out;
}
} // namespace

// z may be left out: [1, 2] gives (1, 2, 0).
Vec3 JsonVec3(const nlohmann::json& v) {
    auto f = Floats(v, 2, 3, "[x, y, z]");
    return {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
}

Vec2 JsonVec2(const nlohmann::json& v) {
    auto f = Floats(v, 2, 2, "[x, y]");
    return {f[0], f[1]};
}

// Alpha defaults to 1, fully opaque. Channels are held only to the general scene range, not to
// 0..1.
Color JsonColor(const nlohmann::json& v) {
    auto f = Floats(v, 3, 4, "[r, g, b, a]");
    return {f[0], f[1], f[2], f.size() > 3 ? f[3] : 1.0f};
}

tween::Ease JsonEase(const nlohmann::json& v) {
    auto name = JsonString(v);
    if (auto ease = tween::ParseEase(name)) {
        return *ease;
    }
    throw FieldError("unknown ease \"" + name + "\"");
}

namespace {

// Reads a bound argument for the method's parameter, or throws FieldError.
void BindArgument(Binding& binding, const std::string& arg) {
    const MethodInfo& method = *binding.method;
    // The three callables tell the parameter kind apart; a method with `call` set has nowhere to
    // put an argument.
    if (method.call) {
        throw FieldError("\"arg\": " + method.name + " takes no argument, got \"" + arg + "\"");
    }
    // checkText is tested first because calling an empty std::function throws.
    if (method.callText && method.checkText) {
        if (std::string complaint = method.checkText(arg); !complaint.empty()) {
            throw FieldError("\"arg\" \"" + arg + "\" of " + method.name + ": " + complaint);
        }
    }
    if (method.callFloat) {
        // Text that does not parse becomes NaN, so it fails the same check, with the same message,
        // as a number out of range.
        const double value = platform::ParseDecimal(arg).value_or(
            std::numeric_limits<double>::quiet_NaN());
        if (!std::isfinite(value) || std::fabs(value) > kMaxSceneNumber) {
            throw FieldError("\"arg\": " + method.name + " takes a number " +
                             RangeText(NumberRange{}) + ", got \"" + arg + "\"");
        }
        binding.argValue = static_cast<float>(value);
    }
    // Set only after the checks pass. Its presence is also what makes the Invoke overloads ignore
    // a value or text passed to them.
    binding.arg = arg;
}

} // namespace

// Accepts one binding object or a list of them; an empty list gives no bindings. A bad entry
// throws, so no partial list is returned.
std::vector<Binding> JsonBindings(const nlohmann::json& v, FieldContext& ctx) {
    std::vector<Binding> out;
    auto one = [&](const nlohmann::json& b) {
        if (!b.is_object() || !b.contains("target") || !b.contains("method")) {
            throw FieldError("expected {\"target\": \"@...\", \"method\": \"...\"}, got " +
                             Describe(b));
        }
        // Unknown keys are refused so that a misspelt "arg" fails the load instead of silently
        // leaving the argument unbound.
        for (const auto& [key, _] : b.items()) {
            if (key != "target" && key != "method" && key != "arg" && key != "component") {
                throw FieldError("unknown binding key \"" + key + "\"");
            }
        }
        Binding binding;
        GameObject& target = ctx.ResolveObject(JsonString(b["target"]));
        const std::string method = JsonString(b["method"]);
        const std::string component = b.contains("component") ? JsonString(b["component"]) : "";
        // Fills in binding.target with the component that owns the method. This must precede
        // BindArgument, which reads binding.method to learn the parameter kind.
        binding.method = &ctx.FindMethod(target, method, component, binding.target);
        if (b.contains("arg")) {
            BindArgument(binding, JsonString(b["arg"]));
        }
        // Recorded now because the context describes the field being loaded, while a cycle is only
        // found when the binding is called.
        binding.origin = ctx.Location();
        out.push_back(std::move(binding));
    };
    if (v.is_array()) {
        for (const auto& b : v) {
            one(b);
        }
    } else {
        one(v);
    }
    return out;
}

} // namespace detail
} // namespace platform
