// SPDX-License-Identifier: MIT
#pragma once

#include "platform/core/Math.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Template.h"
#include "platform/tween/Ease.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace platform {

class GameObject;
struct MethodInfo;

// A button's, slider's or input field's call into a component's method, bound
// by name in scene data: {"target": "@TitleUI", "method": "OnClickNumButton", "arg": "2"}.
// When more than one component of the target has a method of that name, the
// binding names the one it means: {"target": "@Bar", "component":
// "SliderUIController", "method": "SetValue"}; without it the load fails.
// The loader checks a bound argument against the method's parameter when the
// scene loads. A binding that is called again while its own call has not
// returned (a slider whose value change sets its own value, a button whose
// click clicks itself) is a cycle in the scene data: the inner call is cut
// and reported to the scene manager (SceneManager::ReportError), so no scene
// file can overflow the stack.
struct Binding {
    Component* target = nullptr;
    const MethodInfo* method = nullptr;
    std::optional<std::string> arg;
    // A float method's bound argument, read from `arg` at load.
    std::optional<float> argValue;
    // Where the binding was made ("Main.json: Canvas/Bar: component Slider:
    // field \"onValueChanged\""), for the message about a cycle.
    std::string origin;

    // Calls the method: with the bound argument if it takes one.
    void Invoke() const;
    // Calls the method with a value (a slider's): methods without a float
    // parameter are called as by Invoke().
    void Invoke(float value) const;
    // Calls the method with a text (an input field's), unless an argument is bound.
    void Invoke(const std::string& text) const;

    // Whether a call through this binding (or a copy of it) is under way;
    // shared by copies, so a caller may iterate a copy of its list.
    std::shared_ptr<bool> inCall = std::make_shared<bool>(false);

private:
    template <class Call> void Guarded(const Call& call) const;
};

// A method that scene data may bind to.
struct MethodInfo {
    std::string name;
    std::function<void(Component&)> call;
    std::function<void(Component&, const std::string&)> callText;
    std::function<void(Component&, float)> callFloat;
    // For a text method: checks a bound "arg" when the scene loads, returning
    // the complaint, or "" when the argument is fine. Empty: any text is fine.
    std::function<std::string(const std::string&)> checkText;
};

// What the loader hands a field setter: it turns paths into objects.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    // The object a reference names ("@A/B" from the scene root, "./A" or "." from
    // the object being loaded); throws FieldError when there is none.
    virtual GameObject& ResolveObject(const std::string& ref) = 0;
    // The template a value names ("@A/B" in this file or "templates/Name").
    virtual Template ResolveTemplate(const std::string& ref) = 0;
    // The component of `target` whose type has a bindable method of that name
    // (of type `component` when it is not empty). Throws FieldError when
    // several components answer to it and `component` does not choose, or
    // when none does.
    virtual const MethodInfo& FindMethod(GameObject& target, const std::string& method,
                                         const std::string& component, Component*& owner) = 0;
    // The registered name of a C++ component type, for messages.
    virtual std::string TypeNameOf(const std::type_info& type) = 0;
    // The file, object path, component and field being assigned, for
    // messages that arise later (a binding's cycle).
    virtual std::string Location() const = 0;
};

// A bad field value; the loader adds the file, the object path and the field.
struct FieldError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct FieldInfo {
    std::string name;
    std::function<void(Component&, const nlohmann::json&, FieldContext&)> assign;
};

struct ComponentType {
    std::string name;
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<MethodInfo> methods;
    // For a type that makes named objects of its own at run time (a board
    // its tiles): their names, from the component's scene data. Lets a
    // script's names be checked against the scenes before a run.
    std::function<std::vector<std::string>(const nlohmann::json& node)> namesMade;

    const FieldInfo* FindField(const std::string& field) const;
    const MethodInfo* FindMethod(const std::string& method) const;
};

// The range a number of scene data may take unless its field states its own.
inline constexpr double kMaxSceneNumber = 1e6;

// An inclusive range a numeric field states for itself.
struct NumberRange {
    double min = -kMaxSceneNumber;
    double max = kMaxSceneNumber;
};

namespace detail {
// Readers of scene values; each throws FieldError naming what it got. Numbers
// must be finite and within `range` (floats that fit a float, ints whole).
float JsonFloat(const nlohmann::json& v, NumberRange range = {});
int JsonInt(const nlohmann::json& v, NumberRange range = {});
bool JsonBool(const nlohmann::json& v);
std::string JsonString(const nlohmann::json& v);
Vec3 JsonVec3(const nlohmann::json& v);
Vec2 JsonVec2(const nlohmann::json& v);
Color JsonColor(const nlohmann::json& v);
tween::Ease JsonEase(const nlohmann::json& v);
std::vector<Binding> JsonBindings(const nlohmann::json& v, FieldContext& ctx);
// A value as a message shows it: its JSON, cut short after 60 bytes.
std::string Describe(const nlohmann::json& v);
template <class T> struct IsVector : std::false_type {};
template <class T> struct IsVector<std::vector<T>> : std::true_type { using Element = T; };
} // namespace detail

// Describes one component type to the scene loader: its name, how to make
// it, the fields scene data may set and the methods buttons may call. Written
// as a small table beside each class:
//     registry.Register<Tile>("Tile").Field("defaultColor", &Tile::defaultColor);
template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(ComponentType& type) : type_(type) {}

    // A field of type int, float, bool, std::string, Vec2, Vec3, Color, Ease,
    // Template, GameObject*, a component pointer, std::vector of those, or
    // std::vector<Binding>.
    template <class U> TypeBuilder& Field(std::string name, U T::*member) {
        type_.fields.push_back(
            {std::move(name), [member](Component& c, const nlohmann::json& v, FieldContext& ctx) {
                 static_cast<T&>(c).*member = Parse<U>(v, ctx);
             }});
        return *this;
    }
    // An int or float field whose value must lie within `range`.
    template <class U> TypeBuilder& Field(std::string name, U T::*member, NumberRange range) {
        static_assert(std::is_same_v<U, int> || std::is_same_v<U, float>,
                      "a range is for int and float fields");
        type_.fields.push_back(
            {std::move(name),
             [member, range](Component& c, const nlohmann::json& v, FieldContext&) {
                 if constexpr (std::is_same_v<U, int>) {
                     static_cast<T&>(c).*member = detail::JsonInt(v, range);
                 } else {
                     static_cast<T&>(c).*member = detail::JsonFloat(v, range);
                 }
             }});
        return *this;
    }
    // A field set through a setter method taking the parsed value.
    template <class U> TypeBuilder& Property(std::string name, void (T::*setter)(U)) {
        using V = std::remove_cvref_t<U>;
        type_.fields.push_back(
            {std::move(name), [setter](Component& c, const nlohmann::json& v, FieldContext& ctx) {
                 (static_cast<T&>(c).*setter)(Parse<V>(v, ctx));
             }});
        return *this;
    }
    // The names of the objects this type makes at run time, from its scene data.
    TypeBuilder& MakesNames(std::function<std::vector<std::string>(const nlohmann::json&)> names) {
        type_.namesMade = std::move(names);
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*method)()) {
        MethodInfo info;
        info.name = std::move(name);
        info.call = [method](Component& c) { (static_cast<T&>(c).*method)(); };
        type_.methods.push_back(std::move(info));
        return *this;
    }
    // A text method; `checkArg`, if given, checks a bound argument at load
    // (see MethodInfo::checkText).
    TypeBuilder& Method(std::string name, void (T::*method)(const std::string&),
                        std::function<std::string(const std::string&)> checkArg = {}) {
        MethodInfo info;
        info.name = std::move(name);
        info.callText = [method](Component& c, const std::string& s) {
            (static_cast<T&>(c).*method)(s);
        };
        info.checkText = std::move(checkArg);
        type_.methods.push_back(std::move(info));
        return *this;
    }
    TypeBuilder& Method(std::string name, void (T::*method)(float)) {
        MethodInfo info;
        info.name = std::move(name);
        info.callFloat = [method](Component& c, float f) { (static_cast<T&>(c).*method)(f); };
        type_.methods.push_back(std::move(info));
        return *this;
    }

private:
    template <class U> static U Parse(const nlohmann::json& v, FieldContext& ctx) {
        if constexpr (std::is_same_v<U, int>) {
            return detail::JsonInt(v);
        } else if constexpr (std::is_same_v<U, float>) {
            return detail::JsonFloat(v);
        } else if constexpr (std::is_same_v<U, bool>) {
            return detail::JsonBool(v);
        } else if constexpr (std::is_same_v<U, std::string>) {
            return detail::JsonString(v);
        } else if constexpr (std::is_same_v<U, Vec3>) {
            return detail::JsonVec3(v);
        } else if constexpr (std::is_same_v<U, Vec2>) {
            return detail::JsonVec2(v);
        } else if constexpr (std::is_same_v<U, Color>) {
            return detail::JsonColor(v);
        } else if constexpr (std::is_same_v<U, tween::Ease>) {
            return detail::JsonEase(v);
        } else if constexpr (std::is_same_v<U, Template>) {
            return ctx.ResolveTemplate(detail::JsonString(v));
        } else if constexpr (std::is_same_v<U, GameObject*>) {
            return v.is_null() ? nullptr : &ctx.ResolveObject(detail::JsonString(v));
        } else if constexpr (std::is_same_v<U, std::vector<Binding>>) {
            return detail::JsonBindings(v, ctx);
        } else if constexpr (detail::IsVector<U>::value) {
            if (!v.is_array()) {
                throw FieldError("expected a list");
            }
            U out;
            for (const auto& item : v) {
                out.push_back(Parse<typename detail::IsVector<U>::Element>(item, ctx));
            }
            return out;
        } else if constexpr (std::is_pointer_v<U> &&
                             std::is_base_of_v<Component, std::remove_pointer_t<U>>) {
            using C = std::remove_pointer_t<U>;
            if (v.is_null()) {
                return nullptr;
            }
            GameObject& object = ctx.ResolveObject(detail::JsonString(v));
            if (C* component = object.GetComponent<C>()) {
                return component;
            }
            throw FieldError("object \"" + object.Path() + "\" has no " +
                             ctx.TypeNameOf(typeid(C)) + " component");
        } else {
            static_assert(sizeof(U) == 0, "unsupported field type");
        }
    }

    ComponentType& type_;
};

// Every component type the scene loader knows, by name.
class ComponentRegistry {
public:
    template <class T> TypeBuilder<T> Register(std::string name) {
        auto& type = types_[name];
        type.name = name;
        type.create = [] { return Component::Make<T>(); };
        type.fields.clear();
        type.methods.clear();
        type.namesMade = nullptr;
        names_[std::type_index(typeid(T))] = name;
        return TypeBuilder<T>(type);
    }
    const ComponentType* Find(const std::string& name) const;
    // The registered name of a component's dynamic type, or "" if unregistered.
    std::string NameOf(const Component& component) const;
    std::string NameOf(const std::type_info& type) const;

private:
    std::map<std::string, ComponentType> types_;
    std::map<std::type_index, std::string> names_;
};

} // namespace platform
