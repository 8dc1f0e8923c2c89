#include "platform/scene/ComponentRegistry.h"

#include <cmath>
#include <limits>

namespace platform {

void Binding::Invoke() const {
    if (!target || !method) {
        return;
    }
    if (method->call) {
        method->call(*target);
    } else if (method->callText) {
        method->callText(*target, arg.value_or(""));
    } else if (method->callFloat) {
        method->callFloat(*target, arg ? std::stof(*arg) : 0.0f);
    }
}

void Binding::Invoke(float value) const {
    if (target && method && method->callFloat && !arg) {
        method->callFloat(*target, value);
    } else {
        Invoke();
    }
}

void Binding::Invoke(const std::string& text) const {
    if (target && method && method->callText && !arg) {
        method->callText(*target, text);
    } else {
        Invoke();
    }
}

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

const ComponentType* ComponentRegistry::Find(const std::string& name) const {
    auto it = types_.find(name);
    return it != types_.end() ? &it->second : nullptr;
}

std::string ComponentRegistry::NameOf(const Component& component) const {
    return NameOf(typeid(component));
}

std::string ComponentRegistry::NameOf(const std::type_info& type) const {
    auto it = names_.find(std::type_index(type));
    return it != names_.end() ? it->second : std::string();
}

namespace detail {

float JsonFloat(const nlohmann::json& v) {
    if (!v.is_number()) {
        throw FieldError("expected a number, got " + v.dump());
    }
    return v.get<float>();
}

int JsonInt(const nlohmann::json& v) {
    if (!v.is_number()) {
        throw FieldError("expected a whole number, got " + v.dump());
    }
    double d = v.get<double>();
    if (d != std::floor(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max()) {
        throw FieldError("expected a whole number, got " + v.dump());
    }
    return static_cast<int>(d);
}

bool JsonBool(const nlohmann::json& v) {
    if (!v.is_boolean()) {
        throw FieldError("expected true or false, got " + v.dump());
    }
    return v.get<bool>();
}

std::string JsonString(const nlohmann::json& v) {
    if (!v.is_string()) {
        throw FieldError("expected a string, got " + v.dump());
    }
    return v.get<std::string>();
}

namespace {
std::vector<float> Floats(const nlohmann::json& v, std::size_t min, std::size_t max,
                          const char* what) {
    if (!v.is_array() || v.size() < min || v.size() > max) {
        throw FieldError(std::string("expected ") + what + ", got " + v.dump());
    }
    std::vector<float> out;
    for (const auto& item : v) {
        if (!item.is_number()) {
            throw FieldError(std::string("expected ") + what + ", got " + v.dump());
        }
        out.push_back(item.get<float>());
    }
    return out;
}
} // namespace

Vec3 JsonVec3(const nlohmann::json& v) {
    auto f = Floats(v, 2, 3, "[x, y, z]");
    return {f[0], f[1], f.size() > 2 ? f[2] : 0.0f};
}

Vec2 JsonVec2(const nlohmann::json& v) {
    auto f = Floats(v, 2, 2, "[x, y]");
    return {f[0], f[1]};
}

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

std::vector<Binding> JsonBindings(const nlohmann::json& v, FieldContext& ctx) {
    std::vector<Binding> out;
    auto one = [&](const nlohmann::json& b) {
        if (!b.is_object() || !b.contains("target") || !b.contains("method")) {
            throw FieldError("expected {\"target\": \"@...\", \"method\": \"...\"}, got " +
                             b.dump());
        }
        for (const auto& [key, _] : b.items()) {
            if (key != "target" && key != "method" && key != "arg" && key != "component") {
                throw FieldError("unknown binding key \"" + key + "\"");
            }
        }
        Binding binding;
        GameObject& target = ctx.ResolveObject(JsonString(b["target"]));
        const std::string method = JsonString(b["method"]);
        const std::string component = b.contains("component") ? JsonString(b["component"]) : "";
        binding.method = &ctx.FindMethod(target, method, component, binding.target);
        if (b.contains("arg")) {
            binding.arg = JsonString(b["arg"]);
        }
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
