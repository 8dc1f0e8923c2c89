// SPDX-License-Identifier: MIT
#pragma once

namespace platform {
class Engine;
class Text;
} // namespace platform

namespace tileback {

// Puts the texts a scene file spells in English into the player's language
// as the scene loads, and again whenever the language changes while it
// stays: every UI text whose text is in the catalogue (Texts) follows the
// language for as long as its object lives. Texts the code writes are
// translated where they are written.
class SceneTexts {
public:
    SceneTexts() = delete;

    // Translates every text of the current scene, active or not.
    static void Translate(platform::Engine& engine);
    // Translates `text` when its text is in the catalogue, and keeps it in
    // the language from now on (for an object made after the scene loaded).
    static void Follow(platform::Engine& engine, platform::Text& text);
};

} // namespace tileback
