// SPDX-License-Identifier: MIT
#include "settings/Texts.h"

#include <algorithm>
#include <array>
#include <iterator>

namespace tileback {

namespace {

// Every text the game shows that speaks a language. The messages of the
// ranking panel are the ones its design fixes, in Japanese exactly as written
// there (the tilde is the ASCII one). "Best: " and "Score: " of the result
// screen are fixed too and are the same in both languages, so they are not here.
constexpr std::array kEntries = {
    // Title.
    Texts::Entry{"A memory game of paths", "道順を覚える記憶ゲーム"},
    Texts::Entry{"Watch the paths light up, then trace an earlier one",
                 "光る道順を見て、前に出た道順をなぞろう"},
    Texts::Entry{"You choose how many paths back: with 2, you trace the path shown 2 paths "
                 "before the newest. New here? Try How to play.",
                 "何個前の道順をなぞるかを選びます。2なら、最新より2つ前に出た道順をなぞります。"
                 "初めてなら「遊び方」をどうぞ。"},
    Texts::Entry{"Trace the path shown {N paths} before the newest",
                 "最新より{N}つ前に出た道順をなぞろう"},
    Texts::Entry{"Slide your finger across the tiles of the path shown {N paths} before the "
                 "newest. Each path you start lights up the next one.",
                 "最新より{N}つ前に出た道順のタイルを指でなぞります。なぞり始めるたびに、"
                 "次の道順が光ります。"},
    Texts::Entry{"How to play", "遊び方"},
    Texts::Entry{"How many tiles in a path?", "1つの道順のタイル数は?"},
    Texts::Entry{"How many paths back?", "いくつ前の道順をなぞる?"},
    Texts::Entry{"Start", "スタート"},
    Texts::Entry{"Ranking", "ランキング"},
    Texts::Entry{"Stats", "統計"},
    Texts::Entry{"Settings", "設定"},
    Texts::Entry{"tiles", "タイル"},
    Texts::Entry{"back", "つ前"},
    Texts::Entry{"Play {0} · {1}", "{0}·{1} で遊ぶ"},
    // How to play.
    Texts::Entry{"Part {0} of 2  ·  {1} back  ·  {2} tiles",
                 "パート{0}/2  ·  {1}つ前  ·  {2}タイル"},
    Texts::Entry{"trace path {0} now", "道順{0}をなぞろう"},
    Texts::Entry{"Watch path 1 light up, tile by tile.", "道順1が1マスずつ光ります。よく見て。"},
    Texts::Entry{"{0} back now. Watch path 1 light up, tile by tile.",
                 "今度は{0}つ前。道順1が1マスずつ光ります。"},
    Texts::Entry{"Then path {0}. Keep each one in mind.", "次は道順{0}。どれも覚えておこう。"},
    Texts::Entry{"Then path {0}. Remember both: path 1 comes first.",
                 "次は道順{0}。両方覚えて: 先になぞるのは道順1。"},
    Texts::Entry{"Then path {0}. Remember them all: path 1 comes first.",
                 "次は道順{0}。全部覚えて: 先になぞるのは道順1。"},
    Texts::Entry{"Path {0} done! Now trace path {1}, from the arrow.",
                 "道順{0}完成! 次は矢印から道順{1}をなぞろう。"},
    Texts::Entry{"Start on the arrow and slide your finger across path 1.",
                 "矢印から始めて、道順1を指でなぞろう。"},
    Texts::Entry{"Trace path 1, the oldest, not the newest. Start on the arrow.",
                 "最新ではなく、いちばん古い道順1をなぞろう。矢印から始めます。"},
    Texts::Entry{"Path {0} lights up as you start. Finish path {1}, 1 path before it.",
                 "なぞり始めると道順{0}が光ります。その1つ前の道順{1}を仕上げよう。"},
    Texts::Entry{"Path {0} lights up as you start. Finish path {1}, {2} paths before it.",
                 "なぞり始めると道順{0}が光ります。その{2}つ前の道順{1}を仕上げよう。"},
    Texts::Entry{"That tile is on path {0}, a newer one. Trace path {1} first.",
                 "そのタイルは新しい道順{0}のものです。先に道順{1}をなぞろう。"},
    Texts::Entry{"Keep to path {0}'s order: follow the arrow.",
                 "道順{0}の順番どおりに。矢印に沿ってなぞろう。"},
    Texts::Entry{"Not on path {0}: follow the arrow.",
                 "道順{0}のタイルではありません。矢印に沿ってなぞろう。"},
    Texts::Entry{"Well done! That was {0} back. Next, {1} back: trace the path shown 1 path "
                 "before the newest.",
                 "よくできました! 今のは{0}つ前。次は{1}つ前: 最新より1つ前に出た道順をなぞろう。"},
    Texts::Entry{
        "Well done! That was {0} back. Next, {1} back: trace the path shown {1} paths "
        "before the newest.",
        "よくできました! 今のは{0}つ前。次は{1}つ前: 最新より{1}つ前に出た道順をなぞろう。"},
    Texts::Entry{"You've got it! Trace the path shown 1 path before the newest.",
                 "できました! 最新より1つ前に出た道順をなぞろう。"},
    Texts::Entry{"You've got it! Trace the path shown {0} paths before the newest.",
                 "できました! 最新より{0}つ前に出た道順をなぞろう。"},
    Texts::Entry{"Ready for a game?", "ゲームを始めますか?"},
    Texts::Entry{
        "A round lasts 60 seconds. On the title you choose how many tiles a path has "
        "and how many paths back to trace.",
        "1ラウンドは60秒。タイトルで、道順のタイル数と、何個前の道順をなぞるかを選びます。"},
    Texts::Entry{"Play {L} · {N}", "{L}·{N} で遊ぶ"},
    // Settings.
    Texts::Entry{"SETTINGS", "設定"},
    Texts::Entry{"Sound volume", "音量"},
    Texts::Entry{"Mute", "消音"},
    Texts::Entry{"On", "オン"},
    Texts::Entry{"Off", "オフ"},
    Texts::Entry{"Language", "言語"},
    Texts::Entry{"Auto", "自動"},
    Texts::Entry{"Reduced motion", "動きを減らす"},
    Texts::Entry{"No shaking; the floating texts and the hint rings hold still",
                 "揺れなし、浮かぶ文字とヒントの輪は動きません"},
    Texts::Entry{"Shapes on tiles", "タイルに形を表示"},
    Texts::Entry{"For colour-blind players: a dot on the path shown, a ring on a hint, a tick "
                 "when right, a cross when wrong, a diamond when a path is done",
                 "色覚サポート: 表示中の道順は点、ヒントは輪、正解はチェック、ミスはバツ、"
                 "道順の完成はひし形"},
    // The game.
    Texts::Entry{"Trace the path shown {N} paths ago", "{N}つ前に出た道順をなぞろう"},
    Texts::Entry{"{N}-BACK  ·  {L} TILES", "{N}つ前  ·  {L}タイル"},
    Texts::Entry{"{L} tiles  ·  {N} paths back", "{L}タイル  ·  {N}つ前"},
    Texts::Entry{"Ready", "よーい"},
    Texts::Entry{"GO!", "スタート!"},
    Texts::Entry{"TIME UP", "タイムアップ"},
    Texts::Entry{"Paused", "一時停止"},
    Texts::Entry{"Come back to go on", "戻ると続きます"},
    Texts::Entry{"Get ready", "用意して"},
    Texts::Entry{"+{0} bonus", "+{0}点"},
    // Result.
    Texts::Entry{"RESULT", "リザルト"},
    Texts::Entry{"New best!", "ベスト更新!"},
    Texts::Entry{"New best overall!", "自己ベスト更新!"},
    Texts::Entry{"New best at this setting!", "この設定のベスト更新!"},
    Texts::Entry{"Best at this setting: {0}", "この設定のベスト: {0}"},
    Texts::Entry{"Better than {0} % of players at {1}", "{1}で{0}%のプレイヤーより上"},
    Texts::Entry{"Step up: {0} tiles, {1} back", "レベルアップ: {0}タイル・{1}つ前"},
    Texts::Entry{"Step down: {0} tiles, {1} back", "レベルダウン: {0}タイル・{1}つ前"},
    Texts::Entry{"Play again", "もう一度プレイ"},
    Texts::Entry{"Back to title", "タイトルへ戻る"},
    Texts::Entry{"Watch", "リプレイ"},
    // Ranking.
    Texts::Entry{"The best scores of players everywhere. Open the list to see where yours "
                 "stand, and choose the name they appear under.",
                 "各地のプレイヤーのベストスコアです。一覧を開いて自分の順位を確かめ、"
                 "載せる名前を選べます。"},
    Texts::Entry{"Show the ranking", "ランキングを見る"},
    Texts::Entry{"Top 100", "上位100"},
    Texts::Entry{"{0} all time", "{0} 全期間"},
    Texts::Entry{"{0} this week", "{0} 今週"},
    Texts::Entry{"All", "全部"},
    Texts::Entry{"All time", "全期間"},
    Texts::Entry{"This week", "今週"},
    Texts::Entry{"You: #{0} of {1}", "あなた: {1}人中 {0}位"},
    Texts::Entry{"You: not ranked at {0} yet", "あなた: {0}の順位はまだありません"},
    Texts::Entry{"You: not ranked at {0} this week", "あなた: 今週の{0}の順位はありません"},
    Texts::Entry{"You: no rank until the ranking knows you", "あなた: 登録されると順位が出ます"},
    Texts::Entry{"Choose a setting to see where you stand", "設定を選ぶと自分の順位が見られます"},
    Texts::Entry{"Name", "名前"},
    Texts::Entry{"Score", "スコア"},
    Texts::Entry{"Your name in the ranking", "ランキングでの名前"},
    Texts::Entry{"Your name, 1 to {0} characters", "名前を入力(1~{0}文字)"},
    Texts::Entry{"Change", "変更"},
    Texts::Entry{"Close", "閉じる"},
    Texts::Entry{"Enter a name of 1 to {0} characters", "名前は1~{0}文字で入力してください"},
    Texts::Entry{"Please try again where the connection is good",
                 "通信環境の良い場所でもう一度お試しください"},
    Texts::Entry{"The name has been changed", "名前を変更しました"},
    Texts::Entry{"Communication failed", "通信に失敗しました"},
    // Statistics.
    Texts::Entry{"STATISTICS", "統計"},
    Texts::Entry{"4 tiles", "4タイル"},
    Texts::Entry{"5 tiles", "5タイル"},
    Texts::Entry{"6 tiles", "6タイル"},
    Texts::Entry{"2 back", "2つ前"},
    Texts::Entry{"3 back", "3つ前"},
    Texts::Entry{"4 back", "4つ前"},
    Texts::Entry{"best / avg", "ベスト/平均"},
    Texts::Entry{"dots: score", "点: スコア"},
    Texts::Entry{"line: best", "実線: ベスト"},
    Texts::Entry{"dashes: average of 10", "破線: 直近10回の平均"},
    Texts::Entry{"no rounds", "記録なし"},
    Texts::Entry{"no rounds yet", "まだ記録がありません"},
    Texts::Entry{"best {0}\navg {1}", "ベスト {0}\n平均 {1}"},
    Texts::Entry{"{0} tiles · {1} back: {2}", "{0}タイル · {1}つ前: {2}"},
    Texts::Entry{"last {0} of {1} rounds", "全{1}回のうち最新{0}回"},
    Texts::Entry{"{0} round", "{0}回"},
    Texts::Entry{"{0} rounds", "{0}回"},
    Texts::Entry{"{0} day", "{0}日"},
    Texts::Entry{"{0} days", "{0}日"},
    Texts::Entry{"Accuracy {0} %   ·   {1} hints a round\nPlayed on {2}   ·   Streak {3}",
                 "正確さ {0} %   ·   1回のヒント {1}\nプレイ日数 {2}   ·   連続 {3}"},
};

// Searches kEntries from the start and compares whole strings exactly, so "Settings" and
// "SETTINGS" are two different entries, and a changed space or full stop means no match. A text
// edited where it is shown must be edited in the table too. Were a text listed twice, the first
// entry would win. The pointer leads into a constant table and stays valid for the whole run.
const Texts::Entry* Find(std::string_view english) {
    const auto found = std::find_if(kEntries.begin(), kEntries.end(),
                                    [&](const Texts::Entry& e) { return e.english == english; });
    // The end iterator must not be dereferenced, so it is tested first. &* then turns the array's
    // iterator into a plain pointer.
    return found == kEntries.end() ? nullptr : &*found;
}

} // namespace

// Returns a view and copies nothing. It points either into the constant table or at the caller's
// own `english`, so the caller must keep that string alive while using the result. Tr returns a
// std::string and spares its callers this care.
std::string_view Texts::Translate(Language language, std::string_view english) {
    // English needs no lookup, because the English text is itself the key. A text absent from the
    // table thus shows no sign of it in this language.
    if (language == Language::English) {
        return english;
    }
    const Entry* entry = Find(english);
    // A text without an entry comes back unchanged, so a gap in the table shows as English among
    // Japanese texts and not as an empty label.
    return entry ? entry->japanese : english;
}

// Looks up the language at the moment of the call. The string it returns does not follow later
// changes, so code that keeps it on screen has to call again when LanguageChanges() fires.
std::string Texts::Tr(platform::Engine& engine, std::string_view english) {
    return std::string(Translate(Settings::Of(engine).CurrentLanguage(), english));
}

// Translate hides a missing entry by returning its input, so this is how a caller can tell.
// SceneTexts::Follow relies on it to leave alone the scene texts that have no translation.
bool Texts::Has(std::string_view english) {
    return Find(english) != nullptr;
}

namespace {

// `pattern` with each {i} replaced by args[i].
template <class Args> std::string FormatWith(std::string_view pattern, const Args& args) {
    // Built in one pass from left to right. Arguments go straight to the output and are not
    // scanned again, so an argument that itself contains "{1}" appears literally. Args may be a
    // list of views or a vector of strings: it needs only size() and begin().
    std::string out;
    // The extra 16 bytes are room for short arguments. Longer ones just make the string grow.
    out.reserve(pattern.size() + 16);
    // Walks bytes, not characters. That suits Japanese patterns in UTF-8, where every byte of a
    // multi-byte character has its high bit set and so can't be mistaken for a brace or a digit.
    // The bound on i + 2 keeps a brace near the end of the pattern from reading past it.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        // Only {0} to {9}: the catalogue's texts take a few arguments at most.
        if (pattern[i] == '{' && i + 2 < pattern.size() && pattern[i + 2] == '}' &&
            pattern[i + 1] >= '0' && pattern[i + 1] <= '9') {
            // The digit's distance from '0' is the argument's index, so '1' gives 1, the second
            // argument.
            const auto n = static_cast<std::size_t>(pattern[i + 1] - '0');
            // A number without an argument is not an error: with two arguments, "{2}" falls
            // through to the plain copy below and stays visible in the text.
            if (n < args.size()) {
                // An initializer_list has no operator[], so the argument is reached by stepping
                // from begin(), which works for both kinds of list.
                out.append(*std::next(args.begin(), static_cast<std::ptrdiff_t>(n)));
                // Moves to the closing brace, and the loop's own ++i steps past it. In "+{0}
                // bonus" with "50", the mark opens at 1, i becomes 3, and copying goes on at 4,
                // giving "+50 bonus".
                i += 2;
                continue;
            }
        }
        // Takes ordinary text and also marks that hold no digit: "{N}" and "{L}" pass through as
        // they stand and are not filled here.
        out.push_back(pattern[i]);
    }
    return out;
}

} // namespace

// For arguments written out at the call. The views need to live only until the call returns, since
// their characters are copied into the result.
std::string Texts::Format(std::string_view pattern, std::initializer_list<std::string_view> args) {
    return FormatWith(pattern, args);
}

// For arguments gathered at run time, when their number isn't fixed in the code. The rules for
// marks are those of the other overload, because both share FormatWith.
std::string Texts::Format(std::string_view pattern, const std::vector<std::string>& args) {
    return FormatWith(pattern, args);
}

// Translates the pattern before filling it, because the table holds patterns with their marks:
// "You: #3 of 120" would not be found. Numbered marks let each language choose its own order. With
// "3" and "120", "You: #{0} of {1}" puts the rank first, while its Japanese entry puts {1} first
// and {0} after it.
std::string Texts::TrFormat(platform::Engine& engine, std::string_view pattern,
                            std::initializer_list<std::string_view> args) {
    // Translate's view is used up within this expression, so `pattern` need only outlive the call.
    return Format(Translate(Settings::Of(engine).CurrentLanguage(), pattern), args);
}

// Gives read access to the whole table as a pointer to its first entry, with the length in
// `count`, whose earlier value is overwritten. Valid indexes run from 0 to count - 1. The entries
// are static, so the caller must not free them.
const Texts::Entry* Texts::Entries(std::size_t& count) {
    count = kEntries.size();
    return kEntries.data();
}

} // namespace tileback
