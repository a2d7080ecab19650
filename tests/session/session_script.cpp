// SPDX-License-Identifier: GPL-3.0-or-later
// The random session writer. The program reads only the mouse at its toolbar, and some of its
// states read only the keyboard (a refused picture waits for a key) or only the mouse (the
// exit question, the end position of a point); a line of the other kind would wait there for
// ever. So every action is written for the state the program is in, and the writer keeps a
// model of what decides that: whether a pair is loaded, the points, the options, whether
// frames are computed, the project's name and what each project file holds.
#include "tests/session/session_script.h"

#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <map>
#include <set>
#include <sstream>
#include <utility>
#include <vector>

namespace {

constexpr int ToolbarBottom = 28;
constexpr int ButtonX[16] = {0, 5, 38, 66, 94, 122, 155, 183, 211, 244, 272, 305, 333, 361, 394, 610};
enum Command { Quit = 1, NewProject, LoadProject, SaveProject, SaveProjectAs, LoadPair, SaveAll, SaveSome,
               AddPoints, EditPoints, Compute, Play, Options, Info, Help };

// Points lie on a grid of 32 pixels, so that a click on one is never within the pick
// distance (15 pixels) of another and the model knows which one a click selects.
constexpr int GridColumns = 10, GridRows = 7;
int GridX(int column) { return 16 + 32 * column; }
int GridY(int row) { return 45 + 32 * row; }

// A model fact that the script's own actions may leave open.
enum class Known { No, Yes, Unknown };
Known Of(bool fact) { return fact ? Known::Yes : Known::No; }

using Point = SessionPoint;
using OptionValues = SessionOptions;
using Project = SessionProject;

class Rng {
 public:
  explicit Rng(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {}
  uint32_t Next() {
    // xorshift32: the same numbers from the same seed on every machine.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  int Below(int n) { return static_cast<int>(Next() % static_cast<uint32_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  bool Chance(int percent) { return Below(100) < percent; }
  template <typename T, size_t N>
  const T& Pick(const T (&items)[N]) {
    return items[Below(static_cast<int>(N))];
  }

 private:
  uint32_t state_;
};

class Writer {
 public:
  Writer(uint32_t seed, bool large) : rng_(seed), Width(large ? 800 : 640), Height(large ? 600 : 480) {
    // What the prepared drive holds besides the projects a session saves.
    files_["C:\\PROG\\NOIMG.QVX"] = Project{false, {{GridX(1), GridY(1)}, {GridX(4), GridY(2)}, {GridX(8), GridY(5)}},
                                            OptionValues{4, 1, 250, 750}};
  }

  void Action() {
    const int roll = rng_.Below(100);
    if (roll < 12) return PointerPlay();
    if (roll < 15) return QuitCancelled();
    if (roll < 17) return NewProjectAction();
    if (roll < 23) return LoadProjectAction();
    if (roll < 26) return SaveProjectAction();
    if (roll < 31) return SaveProjectAsAction();
    if (roll < 41) return LoadPairAction();
    if (roll < 44) return SaveAllAction();
    if (roll < 47) return SaveSomeAction();
    if (roll < 61) return AddPointsAction();
    if (roll < 69) return EditPointsAction();
    if (roll < 75) return ComputeAction();
    if (roll < 79) return PlayAction();
    if (roll < 85) return OptionsAction();
    if (roll < 89) return InfoAction();
    if (roll < 93) return HelpAction();
    return UnavailableClick();
  }

  void Snap(int action) {
    char name[32];
    std::snprintf(name, sizeof name, "a%04d.png", action);
    Line(std::string("snap ") + name);
  }

  std::string Text() const { return out_.str(); }
  // The project files this session wrote, with what they hold at its end.
  std::map<std::string, Project> Written() const {
    std::map<std::string, Project> written;
    for (const auto& [name, project] : files_)
      if (written_.count(name) > 0) written[name] = project;
    return written;
  }

 private:
  // ---- Lines ------------------------------------------------------------------------
  void Line(const std::string& text) { out_ << text << '\n'; }
  void Move(int x, int y) { Line("move " + std::to_string(x) + " " + std::to_string(y)); }
  void ClickAt(int x, int y, const char* button = "") {
    Line("click " + std::to_string(x) + " " + std::to_string(y) + (*button ? std::string(" ") + button : ""));
  }
  void Key(const std::string& name) { Line("key " + name); }
  void Type(const std::string& text) { Line("type " + text); }
  void Wait(int ms) { Line("wait " + std::to_string(ms)); }
  // A dialog throws away a key already waiting when it opens: it comes up first.
  void LetDialogOpen() { Wait(20); }

  // Whether the command is offered, as far as the model knows it. SaveProject, when
  // offered, asks for a name unless the project has one: SaveProjectAction deals with it.
  Known Offered(int command) const {
    switch (command) {
      case SaveProject: return modified_ ? Known::Unknown : Known::No;
      case SaveProjectAs: case AddPoints: case Options: case Info: return Of(loaded_);
      case SaveAll: case SaveSome: case Play: return computed_;
      case EditPoints: case Compute: return Of(loaded_ && !points_.empty());
      default: return Known::Yes;
    }
  }
  bool Available(int command) const { return Offered(command) == Known::Yes; }
  void Click(int command) {
    // Somewhere on the button, which counts from its left edge to 25 pixels right of it.
    ClickAt(ButtonX[command] + rng_.Between(1, 24), rng_.Between(2, 25));
  }

  // ---- The toolbar without a command ------------------------------------------------
  void PointerPlay() {
    switch (rng_.Below(5)) {
      case 0:  // over the pictures and the buttons: the status line names what is there
        for (int i = rng_.Between(1, 6); i > 0; --i) Move(rng_.Below(Width), rng_.Below(Height));
        return;
      case 1: {  // a press that slides off its button runs nothing
        const int k = rng_.Between(1, 15);
        Move(ButtonX[k] + 10, 12);
        Line("down");
        Move(ButtonX[k] + 10, rng_.Chance(50) ? 100 : 12);
        Move(rng_.Chance(50) ? ButtonX[k] + 10 : (ButtonX[k] + 30) % Width, rng_.Chance(50) ? 60 : 27);
        Line("up");
        return;
      }
      case 2:  // the right button plays no part
        ClickAt(rng_.Below(Width), rng_.Below(Height), "right");
        return;
      case 3:  // a click between the buttons or below them
        ClickAt(rng_.Chance(50) ? ButtonX[rng_.Between(1, 14)] + 28 : rng_.Below(Width),
                rng_.Chance(50) ? 27 : rng_.Between(30, Height - 1));
        return;
      default: {  // pressed on one button and released on "Neues Projekt": that runs
        Move(ButtonX[rng_.Between(3, 15)] + 10, 12);
        Line("down");
        Move(ButtonX[NewProject] + 12, 12);
        Line("up");
        ForgetProject();
        return;
      }
    }
  }

  void UnavailableClick() {
    std::vector<int> refused;
    for (int k = 1; k <= 15; ++k)
      if (Offered(k) == Known::No) refused.push_back(k);
    if (refused.empty()) return PointerPlay();
    Click(refused[static_cast<size_t>(rng_.Below(static_cast<int>(refused.size())))]);
  }

  // ---- Exit, new project -------------------------------------------------------------
  void QuitCancelled() {
    Click(Quit);
    LetDialogOpen();
    // Only a click strictly inside "Ok" (W/2 - 65 ... W/2 - 5 x H/2 ... H/2 + 20) ends the program.
    switch (rng_.Below(3)) {
      case 0: ClickAt(Width / 2 + 40, Height / 2 + 10); break;  // Cancel
      case 1: ClickAt(Width / 2 - 65, Height / 2 + 10); break;  // the edge of Ok
      default: ClickAt(rng_.Below(Width / 2 - 80), rng_.Below(Height)); break;
    }
  }

  void NewProjectAction() {
    Click(NewProject);
    ForgetProject();
  }

  void ForgetProject() {
    loaded_ = false;
    points_.clear();
    projectName_.clear();
    computed_ = Known::No;
  }

  // ---- The file selector -------------------------------------------------------------
  // Its name field starts with the pattern (*.bmp, *.qvx): five Backspaces clear it.
  void SelectorTypes(const std::string& name) {
    Wait(50);
    Key("Backspace Backspace Backspace Backspace Backspace");
    Type(name);
    // Ok takes the focused box, the name field, as Enter does.
    if (rng_.Chance(25)) ClickAt(rng_.Between(170, 224), rng_.Between(23, 33));
    else Key(rng_.Chance(80) ? "Enter" : "kpEnter");
  }
  // Looking around without taking a file: the lists, the boxes, the drives; then cancel.
  void SelectorLooksAroundAndCancels() {
    static const char* const Keys[] = {"Tab", "shift+Tab", "Up", "Down", "Left", "Right", "PgUp", "PgDn",
                                       "Home", "End", "ctrl+Home", "ctrl+End", "Del", "Ins", "Backspace",
                                       "kpDown", "kpUp", "F1", "a", "Z", "\\", ":", "*", "?", "."};
    Wait(50);
    for (int i = rng_.Between(0, 12); i > 0; --i) {
      switch (rng_.Below(5)) {
        case 0: case 1: Key(rng_.Pick(Keys)); break;
        case 2:  // the folder and drive list: a click selects, a second click on it changes there
          ClickAt(rng_.Between(170, 285), rng_.Between(62, 168));
          break;
        case 3: {  // a list dragged with the right button
          const bool files = rng_.Chance(50);
          const int x = files ? rng_.Between(20, 130) : rng_.Between(170, 285);
          Move(x, rng_.Between(64, 160));
          Line("down right");
          Move(x, rng_.Between(30, 199));
          Line("up right");
          break;
        }
        default:  // the name field takes the focus
          ClickAt(rng_.Between(18, 150), rng_.Between(23, 33));
          break;
      }
    }
    if (rng_.Chance(50)) Key("Esc");
    else ClickAt(rng_.Between(232, 284), rng_.Between(24, 32));  // Cancel
  }

  // ---- Images ----------------------------------------------------------------------
  void LoadPairAction() {
    Click(LoadPair);
    computed_ = Known::No;
    const int roll = rng_.Below(10);
    if (roll < 6) {
      SelectorTypes("C:\\PROG\\FACE.BMP");
      SelectorTypes(rng_.Chance(50) ? "C:\\PROG\\CAT.BMP" : "c:\\prog\\face.bmp");
      loaded_ = true;
      modified_ = true;
    } else if (roll == 6) {  // the end picture is refused: a key after the message
      SelectorTypes("C:\\PROG\\FACE.BMP");
      SelectorTypes(rng_.Chance(50) ? "C:\\PROG\\BAD.BMP" : "C:\\PROG\\SMALL.BMP");
      Wait(50);
      Key("Space");
      loaded_ = false;
    } else if (roll == 7) {  // the start picture is refused: the previous pair stays
      SelectorTypes("C:\\PROG\\BAD.BMP");
      Wait(50);
      Key("Enter");
    } else if (roll == 8) {  // the end picture is cancelled: both are gone
      SelectorTypes("C:\\PROG\\FACE.BMP");
      SelectorLooksAroundAndCancels();
      loaded_ = false;
    } else {
      SelectorLooksAroundAndCancels();
      loaded_ = false;
    }
  }

  // ---- Projects --------------------------------------------------------------------
  std::string SessionProjectName() { return "C:\\PROJ\\P" + std::to_string(rng_.Between(1, 3)) + ".QVX"; }

  void Keep(const std::string& name) {
    files_[name] = Project{loaded_, points_, options_};
    written_.insert(name);
    modified_ = false;
  }

  void SaveProjectAsAction() {
    if (!Available(SaveProjectAs)) return UnavailableClick();
    Click(SaveProjectAs);
    if (rng_.Chance(20)) return SelectorLooksAroundAndCancels();
    projectName_ = SessionProjectName();
    SelectorTypes(projectName_);
    Keep(projectName_);
  }

  // Under its name the project is written at once, or refused while nothing changed since
  // the last save; either way the toolbar comes back. Without a name it would ask for one.
  void SaveProjectAction() {
    if (projectName_.empty()) return PointerPlay();
    Click(SaveProject);
    if (modified_) Keep(projectName_);
  }

  void LoadProjectAction() {
    Click(LoadProject);
    computed_ = Known::No;
    std::vector<std::string> known;
    for (const auto& [name, project] : files_) known.push_back(name);
    const int roll = rng_.Below(10);
    if (roll < 6) {
      const std::string name = known[static_cast<size_t>(rng_.Below(static_cast<int>(known.size())))];
      SelectorTypes(name);
      const Project& p = files_[name];
      loaded_ = p.loaded;
      points_ = p.points;
      options_ = p.options;
      projectName_ = name;
    } else if (roll == 6) {  // a newer version: only the pictures are read again
      SelectorTypes("C:\\PROG\\NEWER.QVX");
    } else if (roll == 7) {  // no such file: the selector refuses it and stays
      SelectorTypes("C:\\PROJ\\NONE.QVX");
      Key("Esc");
      projectName_.clear();
    } else {
      SelectorLooksAroundAndCancels();
      projectName_.clear();
    }
  }

  // ---- Points ----------------------------------------------------------------------
  bool Occupied(int column, int row) const {
    return std::find(points_.begin(), points_.end(), Point{GridX(column), GridY(row)}) != points_.end();
  }

  // True for the keys 1 ... 4, which set the time window.
  bool SettingKey() {
    static const char* const Keys[] = {"+", "-", "1", "2", "3", "4", "+", "-"};
    const std::string key = rng_.Pick(Keys);
    Key(key);
    return key != "+" && key != "-";
  }

  void AddPointsAction() {
    if (!Available(AddPoints)) return UnavailableClick();
    Click(AddPoints);
    LetDialogOpen();
    modified_ = true;
    for (int i = rng_.Between(0, 6); i > 0; --i) {
      const int roll = rng_.Below(10);
      if (roll < 5) {
        const int column = rng_.Below(GridColumns), row = rng_.Below(GridRows);
        if (Occupied(column, row)) continue;
        ClickAt(GridX(column), GridY(row));
        // The end position: the pointer cannot leave the end picture.
        ClickAt(Width / 2 + rng_.Below(Width / 2), ToolbarBottom + rng_.Below(Height - ToolbarBottom));
        points_.push_back({GridX(column), GridY(row)});
        computed_ = Known::No;
      } else if (roll < 8) {
        // 1 ... 4 clear the computed frames, whether or not they change anything; + and - not.
        if (SettingKey()) computed_ = Known::No;
      } else if (roll == 8) {
        Key("Backspace");
        if (!points_.empty()) points_.pop_back();
        computed_ = Known::No;
      } else {
        Key(rng_.Chance(50) ? "x" : "F5");  // ignored
      }
    }
    Key(rng_.Chance(50) ? "Enter" : "Esc");
  }

  void EditPointsAction() {
    if (!Available(EditPoints)) return UnavailableClick();
    Click(EditPoints);
    LetDialogOpen();
    modified_ = true;
    for (int i = rng_.Between(0, 4); i > 0 && !points_.empty(); --i) {
      const size_t at = static_cast<size_t>(rng_.Below(static_cast<int>(points_.size())));
      const Point p = points_[at];
      const int roll = rng_.Below(10);
      // A pick clears the computed frames; the time window keys without a pick may.
      if (roll < 6 || roll >= 8) computed_ = Known::No;
      if (roll < 3) {  // picked and deleted
        ClickAt(p.x, p.y);
        Key("Backspace");
        points_.erase(points_.begin() + static_cast<long>(at));
      } else if (roll < 6) {  // picked, settings changed, placed anew where it was
        ClickAt(p.x, p.y);
        for (int k = rng_.Between(0, 2); k > 0; --k) SettingKey();
        ClickAt(p.x, p.y);
        ClickAt(Width / 2 + rng_.Below(Width / 2), ToolbarBottom + rng_.Below(Height - ToolbarBottom));
      } else if (roll < 8) {  // a click that finds no point, then keys without a point
        ClickAt(p.x + 16, p.y + 16);
        if (SettingKey() && computed_ == Known::Yes) computed_ = Known::Unknown;
        Key("q");
      } else {  // picked, then another key places it anew at the pointer, where it was
        ClickAt(p.x, p.y);
        Key("q");
        ClickAt(Width / 2 + rng_.Below(Width / 2), ToolbarBottom + rng_.Below(Height - ToolbarBottom));
      }
    }
    Key(rng_.Chance(50) ? "Enter" : "Esc");
  }

  // ---- Frames ----------------------------------------------------------------------
  void ComputeAction() {
    if (!Available(Compute)) return UnavailableClick();
    Click(Compute);
    // A key stops it between two frames; the frames of before stay what they were.
    if (rng_.Chance(25)) Key("Space");
    else computed_ = Known::Yes;
  }

  void PlayAction() {
    if (!Available(Play)) return UnavailableClick();
    Click(Play);
    for (int i = rng_.Between(0, 4); i > 0; --i) Key(rng_.Chance(60) ? "+" : "-");
    Key(rng_.Chance(50) ? "Enter" : "Esc");
  }

  // The entry takes up to 6 letters, digits, _ and -.
  std::string BaseName() {
    static const char Letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-";
    std::string name;
    for (int i = rng_.Between(1, 6); i > 0; --i) name += Letters[rng_.Below(static_cast<int>(sizeof Letters) - 1)];
    return name;
  }

  void AskBaseName() {
    LetDialogOpen();
    // The name question stands at H/2; its Ok and Cancel take the place of Enter and Esc.
    const int y = Height / 2;
    if (rng_.Chance(20)) return rng_.Chance(50) ? Key("Esc") : ClickAt(Width / 2 + 130, y + 34);
    Key("Backspace Backspace Backspace Backspace Backspace Backspace");
    Type(BaseName());
    if (rng_.Chance(25)) ClickAt(Width / 2 + 69, y + 34);
    else Key(rng_.Chance(80) ? "Enter" : "kpEnter");
  }

  // ---- Number questions, at H/2 - 10 ------------------------------------------------
  int NumberY() const { return Height / 2 - 10; }

  // A number typed and taken by Enter or Ok, sometimes after input the dialog refuses with a
  // beep: a letter, a cursor key, a function key, a click beside it.
  void AnswerNumber(int n) {
    if (rng_.Chance(20)) {
      switch (rng_.Below(4)) {
        case 0: Key("a"); break;
        case 1: Key("Left"); break;
        case 2: Key("F3"); break;
        default: ClickAt(rng_.Below(Width / 2 - 180), rng_.Below(Height)); break;
      }
    }
    Type(std::to_string(n));
    if (rng_.Chance(25)) ClickAt(Width / 2 + 69, NumberY() + 34);
    else Key("Enter");
  }

  void CancelNumber() {
    if (rng_.Chance(30)) ClickAt(Width / 2 + 130, NumberY() + 34);
    else Key("Esc");
  }

  void SaveAllAction() {
    if (!Available(SaveAll)) return UnavailableClick();
    Click(SaveAll);
    AskBaseName();
  }

  // A frame number 0 ... N, typed or, by Esc, 0.
  int AskFrame() {
    LetDialogOpen();
    // A number past the last frame is asked again.
    if (rng_.Chance(10)) {
      AnswerNumber(rng_.Between(options_.frames + 1, 9999));
      LetDialogOpen();
    }
    if (rng_.Chance(15)) {
      CancelNumber();
      return 0;
    }
    const int n = rng_.Between(0, options_.frames);
    AnswerNumber(n);
    return n;
  }

  void SaveSomeAction() {
    if (!Available(SaveSome)) return UnavailableClick();
    Click(SaveSome);
    const int first = AskFrame();
    const int last = AskFrame();
    if (first > 0 && first <= last) AskBaseName();
  }

  // ---- Options, Info, Help ------------------------------------------------------------
  // One question: Esc keeps the value shown, or a number from the range is typed.
  // A refused answer is asked again, with the refused number as the one Esc would keep: a
  // good number follows it.
  int AskOption(int current, int low, int high, std::initializer_list<int> refused) {
    LetDialogOpen();
    if (rng_.Chance(12)) {
      AnswerNumber(*(refused.begin() + rng_.Below(static_cast<int>(refused.size()))));
      LetDialogOpen();
    } else if (rng_.Chance(30)) {
      CancelNumber();
      return current;
    }
    const int n = rng_.Between(low, high);
    AnswerNumber(n);
    return n;
  }

  void OptionsAction() {
    if (!Available(Options)) return UnavailableClick();
    Click(Options);
    modified_ = true;
    const OptionValues before = options_;
    // Few frames at most, so that the sanitizer build computes them in good time; the blend
    // window stays valid whichever answers come, so no question is asked twice.
    options_.frames = AskOption(options_.frames, 3, 6, {0, 2, 101, 9999});
    options_.scale = AskOption(options_.scale, 1, 2, {0, 256, 9999});
    options_.startBlend = AskOption(options_.startBlend, 0, 400, {1000, 4321});
    options_.endBlend = AskOption(options_.endBlend, 500, 1000, {0, 1001, 9999});
    if (!(options_ == before)) computed_ = Known::No;
  }

  void InfoAction() {
    if (!Available(Info)) return UnavailableClick();
    Click(Info);
    LetDialogOpen();
    if (rng_.Chance(50)) Key(rng_.Chance(50) ? "Space" : "F10");
    else ClickAt(rng_.Below(Width), rng_.Below(Height));
  }

  void HelpAction() {
    static const char* const Keys[] = {"Down", "Up", "PgDn", "PgUp", "kpDown", "kpPgDn", "kp9", "Down", "PgDn"};
    Click(Help);
    LetDialogOpen();
    for (int i = rng_.Between(0, 12); i > 0; --i) Key(rng_.Pick(Keys));
    if (rng_.Chance(70)) Key(rng_.Chance(50) ? "Esc" : "Enter");
    else ClickAt(rng_.Below(Width), rng_.Below(Height));
  }

  Rng rng_;
  const int Width, Height;  // the work screen
  std::ostringstream out_;
  bool loaded_ = false;
  Known computed_ = Known::No;
  bool modified_ = false;  // changed since the project was last written
  std::vector<Point> points_;
  OptionValues options_;
  std::string projectName_;
  std::map<std::string, Project> files_;
  std::set<std::string> written_;
};

}  // namespace

SessionScript WriteSessionScript(const SessionPlan& plan) {
  Writer writer(plan.seed, plan.large);
  for (int i = 1; i <= plan.actions; ++i) {
    writer.Action();
    if (plan.snapEvery > 0 && i % plan.snapEvery == 0) writer.Snap(i);
  }
  return SessionScript{writer.Text(), writer.Written()};
}
