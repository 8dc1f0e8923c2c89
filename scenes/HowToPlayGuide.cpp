// SPDX-License-Identifier: MIT
#include "scenes/HowToPlayGuide.h"

#include "settings/PlayerSettings.h"
#include "settings/Texts.h"

#include "board/Tile.h"
#include "effects/FadeManager.h"
#include "platform/scene/Engine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/SceneLoader.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Text.h"
#include "platform/visual/Camera.h"
#include "play/PatternTracer.h"
#include "play/ScoreManager.h"
#include "records/FirstLaunch.h"
#include "rules/GameSettings.h"

#include <algorithm>
#include <cmath>

namespace tileback {

namespace {

using platform::tween::Ease;

// Runs a guided round in two parts on the board's pattern tracer and tells the player what to do
// at each step. Awake checks the scene's references and subscribes to the tracer. Notes left by
// the notifications are turned by Update into BeginPart, BeginTracing and OnPathDone, while shown
// paths and wrong touches are answered inside their callbacks. A part goes from Watch to Trace;
// the first then waits for a pause and the second ends in Done. The sentence helpers choose the
// wording from the back number and path number, and Say puts it on screen and into the trace.
std::string Num(int n) {
    return std::to_string(n);
}

// A sentence as the catalogue has it in English, with its numbers: said in
// the player's language, traced in English so that a trace is the same
// whatever the language.
struct Sentence {
    // Only a view: the characters must outlive the Sentence. String literals do, and Say wraps its
    // own parameter just for the length of the call.
    std::string_view pattern;
    std::vector<std::string> args;

    // Translates the pattern before the numbers go in, so the catalogue is looked up by the
    // unfilled English text, placeholders included.
    std::string In(Language language) const {
        return Texts::Format(Texts::Translate(language, pattern), args);
    }
};

// The sentences of the steps, for back number n. Path numbers count from 1
// in each part, in the order the paths are shown.

// Path m of the opening run lights up.
Sentence OpeningSentence(int n, int m) {
    // With 1 back the wording is fixed to path 1, so m is not looked at.
    if (n == 1) {
        return {"Watch path 1 light up, tile by tile.", {}};
    }
    // Has to come before the m < n test, which path 1 would also pass. For n = 3 the run reads:
    // path 1 with "3 back now", path 2 with "Keep each one in mind", path 3 with "Remember them
    // all".
    if (m == 1) {
        return {"{0} back now. Watch path 1 light up, tile by tile.", {Num(n)}};
    }
    if (m < n) {
        return {"Then path {0}. Keep each one in mind.", {Num(m)}};
    }
    return {n == 2 ? "Then path {0}. Remember both: path 1 comes first."
                   : "Then path {0}. Remember them all: path 1 comes first.",
            {Num(m)}};
}

// Path k is the one to trace now.
Sentence TraceSentence(int n, int k) {
    // From the second path on, the wording is the same for either back number and also confirms
    // the path before: k = 2 gives "Path 1 done! Now trace path 2".
    if (k > 1) {
        return {"Path {0} done! Now trace path {1}, from the arrow.", {Num(k - 1), Num(k)}};
    }
    if (n == 1) {
        return {"Start on the arrow and slide your finger across path 1.", {}};
    }
    return {"Trace path 1, the oldest, not the newest. Start on the arrow.", {}};
}

// Path m lit up as the player began path k.
Sentence NewPathSentence(int n, int m, int k) {
    // The wording for 1 back has no {2}, so the third number is simply not used there. With n = 2,
    // m = 3 and k = 1 it reads "Path 3 lights up as you start. Finish path 1, 2 paths before it."
    return {n == 1 ? "Path {0} lights up as you start. Finish path {1}, 1 path before it."
                   : "Path {0} lights up as you start. Finish path {1}, {2} paths before it.",
            {Num(m), Num(k), Num(n)}};
}

// A wrong tile while tracing path k: one of path m (k itself, out of its
// order, or a newer path), or of no path shown (m = 0).
Sentence MistakeSentence(int m, int k) {
    // Paths count from 1, so m = 0 passes neither this test nor the next and ends at the plain
    // "Not on path" sentence.
    if (m > k) {
        return {"That tile is on path {0}, a newer one. Trace path {1} first.", {Num(m), Num(k)}};
    }
    if (m == k) {
        return {"Keep to path {0}'s order: follow the arrow.", {Num(k)}};
    }
    return {"Not on path {0}: follow the arrow.", {Num(k)}};
}

// Said between the parts. The singular wording is chosen by the coming back number, not the
// finished one: n = 1 and next = 2 gives "That was 1 back. Next, 2 back: trace the path shown 2
// paths before the newest."
Sentence PartDoneSentence(int n, int next) {
    return {next == 1 ? "Well done! That was {0} back. Next, {1} back: trace the path shown 1 "
                        "path before the newest."
                      : "Well done! That was {0} back. Next, {1} back: trace the path shown {1} "
                        "paths before the newest.",
            {Num(n), Num(next)}};
}

// The closing sentence restates the rule for the back number just played; for 1 back the number is
// written into the wording, and the argument goes unused.
Sentence DoneSentence(int n) {
    return {n == 1 ? "You've got it! Trace the path shown 1 path before the newest."
                   : "You've got it! Trace the path shown {0} paths before the newest.",
            {Num(n)}};
}

// Looks on the object itself before its children, and gives null for a null object or one without
// a text. Awake refuses badges that give null here, which is why ShowBadge can use the result
// unchecked.
platform::Text* TextIn(platform::GameObject* object) {
    if (!object) {
        return nullptr;
    }
    if (auto* text = object->GetComponent<platform::Text>()) {
        return text;
    }
    return object->GetComponentInChildren<platform::Text>();
}

// Every graphic of a badge to `alpha`.
void SetBadgeAlpha(platform::GameObject& object, float alpha) {
    // Touches the alpha alone, so each graphic keeps its own colour, then goes down through the
    // children so that the number fades together with its background.
    object.ForEachComponent<platform::Graphic>([alpha](platform::Graphic& g) { g.color.a = alpha; });
    for (const auto& child : object.Children()) {
        SetBadgeAlpha(*child, alpha);
    }
}

} // namespace

void HowToPlayGuide::Register(platform::ComponentRegistry& registry) {
    registry.Register<HowToPlayGuide>("HowToPlayGuide")
        .Field("fadeManager", &HowToPlayGuide::fadeManager)
        .Field("patternTracer", &HowToPlayGuide::patternTracer)
        .Field("scoreManager", &HowToPlayGuide::scoreManager)
        .Field("arrow", &HowToPlayGuide::arrow)
        .Field("traceLine", &HowToPlayGuide::traceLine)
        .Field("sentence", &HowToPlayGuide::sentence)
        .Field("partText", &HowToPlayGuide::partText)
        .Field("badges", &HowToPlayGuide::badges)
        .Field("donePanel", &HowToPlayGuide::donePanel)
        .Field("secondBackNum", &HowToPlayGuide::secondBackNum,
               {static_cast<double>(GameSettings::kPlayableBackNum.min),
                static_cast<double>(GameSettings::kPlayableBackNum.max)})
        .Field("pathsPerPart", &HowToPlayGuide::pathsPerPart, {1, 20})
        .Field("pauseBetween", &HowToPlayGuide::pauseBetween, {0, 60})
        .Method("OnClickReturnButton", &HowToPlayGuide::OnClickReturnButton)
        .Method("OnClickPlayButton", &HowToPlayGuide::OnClickPlayButton);
}

void HowToPlayGuide::Awake() {
    RequireFadeManager(fadeManager, *this);
    // These are used later without a null test, so a missing one has to stop the scene here.
    // partText is left out because BeginPart tests it.
    if (!patternTracer || !scoreManager || !arrow || !traceLine || !sentence || !donePanel ||
        badges.empty()) {
        throw platform::SceneDataError(
            Object().Path() + ": HowToPlayGuide needs fadeManager, patternTracer, scoreManager, "
                              "arrow, traceLine, sentence, donePanel and badges set in the scene");
    }
    if (patternTracer->gameController) {
        throw platform::SceneDataError(Object().Path() +
                                       ": HowToPlayGuide: its pattern tracer must have no game "
                                       "controller (the guide opens the judging itself)");
    }
    // Builds badges_, the working list that adds a tile and an age to each scene object. Badges
    // start inactive, and UpdateBadges skips them until ShowBadge turns one on.
    for (platform::GameObject* badge : badges) {
        if (!badge || !TextIn(badge)) {
            throw platform::SceneDataError(Object().Path() +
                                           ": HowToPlayGuide: every badge needs a Text");
        }
        badge->SetActive(false);
        badges_.push_back({badge});
    }
    // Marked on opening, not on finishing: leaving halfway still counts as having seen the guide.
    FirstLaunch::MarkGuideSeen(GetEngine());

    arrow->SetActive(false);
    traceLine->Object().SetActive(false);
    donePanel->SetActive(false);
    sentence->text.clear();

    // The end of the fade only sets a flag; the first part starts from Update.
    fadeManager->FadeIn(0.3f, Ease::InQuart, [this] { begin_ = true; });
    patternTracer->PriorNRunEnded.Add([this] { runEnded_ = true; }).AddTo(Object());
    patternTracer->onPatternShown
        .Subscribe([this](const std::vector<int>& tiles) { OnShown(tiles); })
        .AddTo(Object());
    patternTracer->onWrongTouch.Subscribe([this](const int& tile) { OnWrong(tile); }).AddTo(Object());
    // The bonus serves as the signal that a path is complete; its amount is ignored. Completions
    // are counted rather than flagged, so that two within one step are both handled.
    patternTracer->onPatternBonus
        .Subscribe([this](const float&) {
            ++pathsDone_;
            // A part's last path closes the judging before another touch comes.
            if (completed_ + pathsDone_ >= pathsPerPart) {
                patternTracer->SetJudging(false);
            }
        })
        .AddTo(Object());
}

void HowToPlayGuide::Update() {
    // The rest of the step still runs after this; leaving_ keeps a repeated press from starting a
    // second fade.
    if (GetEngine().input.KeyPressed("Escape")) {
        OnClickReturnButton();
    }
    // Each flag is cleared before its handler runs, so a notification raised during the handler is
    // kept and not wiped out afterwards.
    if (begin_) {
        begin_ = false;
        BeginPart(part_);
    }
    if (runEnded_) {
        runEnded_ = false;
        BeginTracing();
    }
    // Handled one at a time, since OnPathDone moves completed_ on by one and checks for the end of
    // the part each time.
    while (pathsDone_ > 0) {
        --pathsDone_;
        OnPathDone();
    }
    // Runs after the notes are handled, so the arrow already follows any change of step made
    // above.
    if (step_ == Step::Trace) {
        PlaceArrow();
    }
    // Badges age in each step of the guide, so numbers shown in the opening run also fade on time.
    UpdateBadges(GetEngine().clock.DeltaTimeExact());
}

// Sets up one part, numbered from 0, and starts its opening run. It is called from Update for the
// first part and from the scheduled pause for the second.
void HowToPlayGuide::BeginPart(int part) {
    part_ = part;
    // The first part plays the tracer's own back number (the tracer wakes
    // after this component, so it is read here).
    backNum_ = part > 0 ? secondBackNum : patternTracer->BackNum();
    // Only the second part restarts the tracer, with its new back number. This comes before the
    // chain is read and the run is started below.
    if (part > 0) {
        patternTracer->StartOver(backNum_);
    }
    // The score follows the rules of the part being played.
    scoreManager->chain = patternTracer->Chain();
    scoreManager->backNum = backNum_;
    // Counters and step must be reset before the run starts: OnShown numbers paths from shown_ and
    // picks its wording by step_.
    shown_ = 0;
    completed_ = 0;
    step_ = Step::Watch;
    if (partText) {
        partText->text =
            Texts::TrFormat(GetEngine(), "Part {0} of 2  ·  {1} back  ·  {2} tiles",
                            {Num(part + 1), Num(backNum_), Num(patternTracer->Chain())});
    }
    patternTracer->StartPriorNRun();
}

// Entered when the opening run has ended. The step changes first, so that a path shown from here
// on gets the "lights up as you start" sentence instead of an opening one.
void HowToPlayGuide::BeginTracing() {
    step_ = Step::Trace;
    patternTracer->SetJudging(true);
    // The game waits for a first touch before it hints; the guide hints at once.
    patternTracer->StartHints();
    traceLine->Object().SetActive(true);
    arrow->SetActive(true);
    // Placed at once so the arrow does not appear at an old spot; PlaceArrow hides it again if no
    // tile is expected.
    PlaceArrow();
    SayTrace(PathToTrace());
}

// Gives the same instruction twice: a short line that stays up while tracing, and a fuller
// sentence that later messages replace.
void HowToPlayGuide::SayTrace(int k) {
    const Sentence line{"trace path {0} now", {Num(k)}};
    traceLine->text = line.In(Settings::Of(GetEngine()).CurrentLanguage());
    const Sentence said = TraceSentence(backNum_, k);
    // The short line goes into the trace in English too, whatever language the screen shows.
    Say("trace", said.pattern, said.args, {{"path", k}, {"line", line.In(Language::English)}});
}

void HowToPlayGuide::OnShown(const std::vector<int>& tiles) {
    // Counted up before use, so the first path of a part is number 1. An empty path still takes a
    // number and a sentence, but gets no badge.
    const int m = ++shown_;
    if (!tiles.empty()) {
        ShowBadge(m, tiles.front());
    }
    const Sentence said = step_ == Step::Trace ? NewPathSentence(backNum_, m, PathToTrace())
                                               : OpeningSentence(backNum_, m);
    Say("shown", said.pattern, said.args, {{"path", m}, {"tiles", tiles}});
}

void HowToPlayGuide::OnWrong(int tile) {
    // Outside tracing there is no path to correct the player toward, and the sentence on screen
    // should stay.
    if (step_ != Step::Trace) {
        return;
    }
    // The path of the queue the tile is on, the newest first: the mistake
    // the rule is there for is tracing a newer path than the oldest.
    int on = 0;
    const auto& cache = patternTracer->patternCache;
    // Counts an unsigned index down to 0 without wrapping: the test comes before the decrement,
    // and an empty cache skips the loop.
    for (std::size_t i = cache.size(); i-- > 0;) {
        if (std::find(cache[i].begin(), cache[i].end(), tile) != cache[i].end()) {
            // The front of the cache is the path being traced, so the index is the distance from
            // it: while path 2 is traced, index 1 is path 3. A tile on both is reported as the
            // newer path.
            on = PathToTrace() + static_cast<int>(i);
            break;
        }
    }
    const Sentence said = MistakeSentence(on, PathToTrace());
    Say("mistake", said.pattern, said.args, {{"path", PathToTrace()}, {"tile", tile}});
}

void HowToPlayGuide::OnPathDone() {
    // Counted first, so that PathToTrace() below already names the next path.
    ++completed_;
    if (completed_ < pathsPerPart) {
        SayTrace(PathToTrace());
        return;
    }
    arrow->SetActive(false);
    traceLine->Object().SetActive(false);
    // The path shown as the last one began belongs to no part any more.
    for (Badge& badge : badges_) {
        badge.object->SetActive(false);
    }
    if (part_ == 0) {
        // Leaving Trace stops Update from placing the arrow and makes OnWrong ignore touches
        // during the pause.
        step_ = Step::Wait;
        const Sentence said = PartDoneSentence(backNum_, secondBackNum);
        Say("part", said.pattern, said.args, {{"paths", completed_}});
        // The second part is begun straight from the scheduler rather than through begin_, and
        // pause_ holds on to the scheduled wait.
        pause_ = GetEngine().scheduler.StartHeld(pauseBetween, std::nullopt, [this] {
            BeginPart(1);
        });
        return;
    }
    step_ = Step::Done;
    const Sentence said = DoneSentence(backNum_);
    Say("done", said.pattern, said.args, {{"paths", completed_}});
    donePanel->SetActive(true);
}

void HowToPlayGuide::Say(const std::string& step, std::string_view pattern,
                         const std::vector<std::string>& args, const nlohmann::json& fields) {
    platform::Engine& engine = GetEngine();
    const Sentence said{pattern, args};
    sentence->text = said.In(Settings::Of(engine).CurrentLanguage());
    // The player's text is already set, so with tracing off only the event is skipped.
    if (!engine.trace.Enabled()) {
        return;
    }
    nlohmann::json event = {{"kind", "guide"}, {"step", step}, {"part", Part()},
                            {"backNum", backNum_}};
    // The step's own fields are merged over the common ones, so an equal key would replace "part"
    // or "backNum". The text is set last and wins over both.
    for (auto& [key, value] : fields.items()) {
        event[key] = value;
    }
    event["text"] = said.In(Language::English);
    engine.trace.Write("cue", std::move(event));
}

void HowToPlayGuide::PlaceArrow() {
    const int expected = patternTracer->ExpectedTile();
    // A negative tile means none is expected. The arrow is only hidden, and a later call shows it
    // again.
    if (expected < 0 || patternTracer->patternCache.empty()) {
        arrow->SetActive(false);
        return;
    }
    arrow->SetActive(true);
    const std::vector<int>& path = patternTracer->patternCache.front();
    const auto at = static_cast<std::size_t>(
        std::find(path.begin(), path.end(), expected) - path.begin());
    // The way on: toward the tile after this one, or, on the last, the way in.
    int from = expected;
    int to = expected;
    // For path {4, 5, 8} with 5 expected, the arrow points from 5 to 8. With 8 expected there is
    // no next tile, so it keeps the direction from 5 to 8. If the path has one tile or lacks the
    // expected one, both ends stay equal and the angle is 0.
    if (at + 1 < path.size()) {
        to = path[at + 1];
    } else if (at > 0 && at < path.size()) {
        from = path[at - 1];
    }
    const auto& tiles = patternTracer->tiles;
    const platform::Vec3 here = tiles[static_cast<std::size_t>(expected)]->GetTransform().Position();
    const platform::Vec3 a = tiles[static_cast<std::size_t>(from)]->GetTransform().Position();
    const platform::Vec3 b = tiles[static_cast<std::size_t>(to)]->GetTransform().Position();
    const float dx = b.x - a.x;
    const float dy = b.y - a.y;
    // Neighbours share a side: the way is one of four.
    float angle = 0.0f;
    // The longer axis decides. A step straight up has dx = 0 and dy > 0, giving 90; straight down
    // gives -90. Equal ends fall in the first branch and give 0, pointing right.
    if (std::abs(dx) >= std::abs(dy)) {
        angle = dx >= 0.0f ? 0.0f : 180.0f;
    } else {
        angle = dy > 0.0f ? 90.0f : -90.0f;
    }
    // Takes x and y from the tile but keeps the arrow's own z, so its depth in the scene is
    // unchanged.
    const platform::Vec3 place{here.x, here.y, arrow->transform.Position().z};
    arrow->transform.SetPosition(place);
    arrow->transform.localEulerAngles = {0.0f, 0.0f, angle};
}

void HowToPlayGuide::ShowBadge(int number, int tile) {
    // Badges are reused in turn: with three of them, the fourth path takes the first again, even
    // if it is still up. Awake ensures the list is not empty, which the remainder needs.
    Badge& badge = badges_[nextBadge_ % badges_.size()];
    ++nextBadge_;
    badge.tile = tile;
    badge.age = 0.0;
    TextIn(badge.object)->text = Num(number);
    badge.object->SetActive(true);
    // The last fade left the alpha low, so it has to be restored.
    SetBadgeAlpha(*badge.object, 1.0f);
    // Zero time moves the badge to its new tile at once without ageing it.
    UpdateBadges(0.0);
}

void HowToPlayGuide::UpdateBadges(double dt) {
    platform::Engine& engine = GetEngine();
    platform::Camera* camera = platform::MainCamera(engine);
    for (Badge& badge : badges_) {
        if (!badge.object->ActiveSelf()) {
            continue;
        }
        badge.age += dt;
        // Tested before the fade, so the alpha below cannot go under 0. With the present constants
        // a badge is gone at 2.7.
        if (badge.age >= kBadgeHold + kBadgeFade) {
            badge.object->SetActive(false);
            continue;
        }
        // At age 2.45 the alpha is 1 - 0.25 / 0.5 = 0.5. Before the hold ends it stays at the 1
        // set by ShowBadge.
        if (badge.age > kBadgeHold) {
            SetBadgeAlpha(*badge.object,
                          static_cast<float>(1.0 - (badge.age - kBadgeHold) / kBadgeFade));
        }
        // Without a camera or a valid tile the badge keeps its place but still ages and goes. The
        // place is worked out anew each step, so it follows a change of camera or screen size.
        if (camera && badge.tile >= 0 &&
            static_cast<std::size_t>(badge.tile) < patternTracer->tiles.size()) {
            // The tile's upper left corner: the number does not hide its colour.
            const platform::Vec3 centre =
                patternTracer->tiles[static_cast<std::size_t>(badge.tile)]->GetTransform().Position();
            const platform::Vec2 pixel =
                camera->WorldToScreen({centre.x - 0.5f, centre.y + 0.5f, 0.0f}, engine.screenSize);
            badge.object->transform.SetPosition({pixel.x, pixel.y, 0.0f});
        }
    }
}

// Shares leaving_ with the play button, so whichever is pressed first decides the scene and later
// presses do nothing.
void HowToPlayGuide::OnClickReturnButton() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    fadeManager->FadeOutAndLoad(0.3f, Ease::InQuart, "Title");
}

void HowToPlayGuide::OnClickPlayButton() {
    if (leaving_) {
        return;
    }
    leaving_ = true;
    fadeManager->FadeOutAndLoad(0.5f, Ease::InQuad, "Main");
}

} // namespace tileback
