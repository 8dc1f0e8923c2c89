// SPDX-License-Identifier: MIT
#include "platform/ui/UiComponents.h"

#include "platform/scene/ComponentRegistry.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/LandscapeRect.h"
#include "platform/ui/Polyline.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "platform/ui/VerticalLayout.h"

namespace platform {

// Ties the names used in scene data to the members of the UI components, one chain of calls for
// each type. Field takes a pointer to a data member, Property a setter that has work to do beyond
// storing, and Method a function offered by name. The strings belong to the data's format: a C++
// member can be renamed freely, but changing its string breaks data that uses it.
void RegisterUiComponents(ComponentRegistry& registry) {
    registry.Register<Canvas>("Canvas")
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("landscapeResolution", &Canvas::landscapeResolution)
        .Field("sortingOrder", &Canvas::sortingOrder);
    // All four values go through setters here, whereas RectTransform exposes its anchors and size
    // as plain fields.
    registry.Register<LandscapeRect>("LandscapeRect")
        .Property("anchorMin", &LandscapeRect::SetAnchorMin)
        .Property("anchorMax", &LandscapeRect::SetAnchorMax)
        .Property("anchoredPosition", &LandscapeRect::SetAnchoredPosition)
        .Property("sizeDelta", &LandscapeRect::SetSizeDelta);
    // anchoredPosition needs its setter because the stored value is private and has companion
    // state, such as anchoredSet_ and positionAtSet_, that a bare write would leave behind.
    registry.Register<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Property("anchoredPosition", &RectTransform::SetAnchoredPosition);
    // The casts matter for inherited members: a pointer to a base's member has the base's type, so
    // it is converted to a member pointer of the registered class.
    registry.Register<Image>("Image")
        .Field("color", static_cast<Color Image::*>(&Image::color))
        .Field("raycastTarget", static_cast<bool Image::*>(&Image::raycastTarget))
        .Property("shape", &Image::SetShapeName)
        .Field("sprite", &Image::sprite);
    // Unlike Image and Text, this offers no raycastTarget to scene data.
    registry.Register<Polyline>("Polyline")
        .Field("color", static_cast<Color Polyline::*>(&Polyline::color))
        .Field("width", &Polyline::width)
        .Field("dash", &Polyline::dash)
        .Field("marker", &Polyline::marker)
        .Field("connect", &Polyline::connect);
    // Alignment is given by name, and an unknown one throws FieldError. The constructor turns
    // raycastTarget off, so data must set it for a label to catch pointers.
    registry.Register<Text>("Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("color", static_cast<Color Text::*>(&Text::color))
        .Field("raycastTarget", static_cast<bool Text::*>(&Text::raycastTarget))
        .Property("alignment", &Text::SetAlignmentName)
        .Field("bold", &Text::bold)
        .Field("wrap", &Text::wrap);
    // Click is also what the event system calls on the focused button for Return, Keypad Enter or
    // Space.
    registry.Register<Button>("Button")
        .Field("onClick", &Button::onClick)
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("clickSound", &Button::clickSound)
        .Method("Click", &Button::Click);
    // The value property uses the silent setter, so loading a scene does not fire onValueChanged;
    // the SetValue method does notify. The setter clamps to the range of that moment, so the range
    // must be in place first: 5 set while it is still 0 to 1 is stored as 1.
    registry.Register<Slider>("Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("interactable", &Slider::interactable)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect)
        .Field("onValueChanged", &Slider::onValueChanged)
        .Property("value", &Slider::SetValueWithoutNotify)
        .Method("SetValue", &Slider::SetValue);
    // SetText serves as both property and method, so data and calls by name take the same path. A
    // field focused through ActivateInputField is picked up by the event system's HandleKeyboard,
    // which ends the edit of the field it replaces.
    registry.Register<InputField>("InputField")
        .Field("characterLimit", &InputField::characterLimit)
        .Field("interactable", &InputField::interactable)
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("onEndEdit", &InputField::onEndEdit)
        .Field("onValueChanged", &InputField::onValueChanged)
        .Property("text", &InputField::SetText)
        .Method("SetText", &InputField::SetText)
        .Method("ActivateInputField", &InputField::ActivateInputField)
        .Method("DeactivateInputField", &InputField::DeactivateInputField);
    // On a scroll view's content, the height this layout gives decides how far MaxOffset lets it
    // scroll.
    registry.Register<VerticalLayout>("VerticalLayout")
        .Field("spacing", &VerticalLayout::spacing)
        .Field("paddingLeft", &VerticalLayout::paddingLeft)
        .Field("paddingRight", &VerticalLayout::paddingRight)
        .Field("paddingTop", &VerticalLayout::paddingTop)
        .Field("paddingBottom", &VerticalLayout::paddingBottom)
        .Field("controlWidth", &VerticalLayout::controlWidth)
        .Field("fitHeight", &VerticalLayout::fitHeight);
    // Without content the view takes no drags and its offset stays 0. A decelerationRate belongs
    // between 0 and 1: at 1 a glide keeps its speed until it meets an end, and above 1 it would
    // speed up.
    registry.Register<ScrollView>("ScrollView")
        .Field("content", &ScrollView::content)
        .Field("inertia", &ScrollView::inertia)
        .Field("decelerationRate", &ScrollView::decelerationRate);
}

} // namespace platform
