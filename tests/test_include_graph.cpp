// SPDX-License-Identifier: GPL-3.0-or-later
// The units of the program and the tools (a header with its source; a `_test.h` header belongs
// to the unit whose source implements it) include one another in one direction only: the one
// circle allowed is the toolbar's with the commands it dispatches, which call each other by design.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Graph = std::map<std::string, std::set<std::string>>;

// Cutting the extension joins a header and its source into one unit: app/toolbar.h and
// app/toolbar.cpp both give app/toolbar. A _test name is joined to its owner only if the owner's
// .cpp exists under root; otherwise it stays a unit of its own.
std::string UnitOf(const std::string& relative, const fs::path& root) {
  std::string unit = relative.substr(0, relative.rfind('.'));
  const std::string testSuffix = "_test";
  if (unit.size() > testSuffix.size() && unit.ends_with(testSuffix)) {
    const std::string owner = unit.substr(0, unit.size() - testSuffix.size());
    if (fs::exists(root / (owner + ".cpp"))) return owner;
  }
  return unit;
}

Graph ReadGraph(const fs::path& root, const std::vector<std::string>& folders) {
  Graph graph;
  // Only quoted includes match, so system headers in angle brackets are left out. The raw string
  // needs its own delimiter because the pattern contains a bracket followed by a quote.
  const std::regex include(R"re(^\s*#\s*include\s*"([^"]+)")re");
  for (const std::string& folder : folders) {
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".h" && ext != ".cpp")) continue;
      const std::string relative = fs::relative(entry.path(), root).generic_string();
      const std::string unit = UnitOf(relative, root);
      // Taking the reference creates the entry even for a file that includes nothing, so each
      // scanned unit is a key of the graph.
      std::set<std::string>& targets = graph[unit];
      std::ifstream in(entry.path());
      for (std::string line; std::getline(in, line);) {
        std::smatch m;
        if (!std::regex_search(line, m, include)) continue;
        const std::string target = UnitOf(m[1].str(), root);
        // A source that includes its own header would otherwise give a unit an edge to itself.
        if (target != unit) targets.insert(target);
      }
    }
  }
  return graph;
}

// Strongly connected components of more than one unit (Tarjan).
std::vector<std::set<std::string>> Circles(const Graph& graph) {
  std::map<std::string, int> index;
  std::map<std::string, int> low;
  std::vector<std::string> stack;
  std::set<std::string> onStack;
  std::vector<std::set<std::string>> circles;
  int next = 0;
  // The lambda calls itself, which needs a named std::function captured by reference.
  std::function<void(const std::string&)> visit = [&](const std::string& v) {
    index[v] = low[v] = next++;
    stack.push_back(v);
    onStack.insert(v);
    for (const std::string& w : graph.at(v)) {
      // An include may lead to a unit outside the scanned folders, for which graph.at would throw.
      if (!graph.count(w)) continue;
      if (!index.count(w)) {
        visit(w);
        low[v] = std::min(low[v], low[w]);
      } else if (onStack.count(w)) {
        // Only units still on the stack can belong to the current circle; the others are already
        // in a finished component.
        low[v] = std::min(low[v], index[w]);
      }
    }
    // If v reached nothing older than itself, it is the root of a component, and all units above
    // it on the stack belong to that component.
    if (low[v] != index[v]) return;
    std::set<std::string> component;
    std::string w;
    do {
      w = stack.back();
      stack.pop_back();
      onStack.erase(w);
      component.insert(w);
    } while (w != v);
    if (component.size() > 1) circles.push_back(component);
  };
  for (const auto& [unit, targets] : graph)
    if (!index.count(unit)) visit(unit);
  return circles;
}

TEST(IncludeGraph, TheOnlyCircleIsTheToolbarsWithTheDispatcher) {
  const fs::path root = QV_SOURCE_DIR;
  const Graph graph =
      ReadGraph(root, {"app", "morph", "files", "ui", "selector", "lang", "platform", "tools"});
  // A wrong root or an empty scan would find no circles and pass, so a minimum size is required
  // first.
  ASSERT_GT(graph.size(), 50u);
  const std::set<std::string> allowed{"app/commands", "app/toolbar"};
  for (const std::set<std::string>& circle : Circles(graph)) {
    std::string names;
    for (const std::string& unit : circle) names += " " + unit;
    EXPECT_EQ(circle, allowed) << "a circle of units:" << names;
  }
}

TEST(IncludeGraph, FindsACirclePlantedInATree) {
  const fs::path root = fs::temp_directory_path() / ("qv-include-graph-" + std::to_string(::getpid()));
  fs::create_directories(root / "a");
  std::ofstream(root / "a/x.h") << "#include \"a/y.h\"\n";
  std::ofstream(root / "a/y.h") << "// nothing\n";
  // The circle exists only through y.cpp, as y.h includes nothing. It is found only if header and
  // source count as one unit.
  std::ofstream(root / "a/y.cpp") << "#include \"a/y.h\"\n#include \"a/x.h\"\n";
  std::ofstream(root / "a/z_test.h") << "#include \"a/x.h\"\n";
  // z_test.h belongs to unit a/z, which points to a/x with nothing pointing back, so it must stay
  // out of the circle.
  std::ofstream(root / "a/z.cpp") << "#include \"a/z_test.h\"\n";
  const std::vector<std::set<std::string>> circles = Circles(ReadGraph(root, {"a"}));
  // The tree is removed before the assertions, so a failure does not leave it behind.
  fs::remove_all(root);
  ASSERT_EQ(circles.size(), 1u);
  EXPECT_EQ(circles[0], (std::set<std::string>{"a/x", "a/y"}));
}

}  // namespace
