// The skinned tree: nesting limit, images, the notifications the pages rely
// on, hover and scrolling.
#include "ui/keys/tree_ctrl_ex.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QWheelEvent>

#include "ui/ui_fixture.h"

namespace nimbrel {
namespace {

using test::RecordingOwner;

// The recording owner collects the tree's messages. The 261 passed in comes back in each message,
// as the select test checks.
struct TreeTest : ::testing::Test, test::WithApp {
  RecordingOwner owner;
  CTreeCtrlEx* tree = new CTreeCtrlEx(&owner, 261);
  TreeTest() { tree->setGeometry(0, 0, 200, 100); }  // five rows of 20 pixels

  void Click(TreeNode n, Qt::MouseButton b = Qt::LeftButton) {
    // Clicking kTreeTop means a point at y 95, in the bottom row, which holds no node in the tests
    // that use it.
    const QPoint p = n == kTreeTop ? QPoint(100, 95) : tree->RowRect(n).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), tree->mapToGlobal(QPointF(p)), b, b, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), tree->mapToGlobal(QPointF(p)), b, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &release);
    // Pumping lets queued notifications reach the owner before the assertions run.
    test::Pump();
  }
  void Key(QEvent::Type type, int key) {
    QKeyEvent e(type, key, Qt::NoModifier);
    QCoreApplication::sendEvent(tree, &e);
    test::Pump();
  }
};

TEST_F(TreeTest, GroupsNestFiveLevelsAndItemsHangOnlyUnderGroups) {
  TreeNode parent = kTreeTop;
  // Each group's depth equals its level, up to kMaxGroupDepth. One more group is refused, and
  // kTreeTop is returned as the failure value.
  for (int level = 1; level <= kMaxGroupDepth; ++level) {
    parent = tree->InsertNode(parent, true, false, {}, "g" + std::to_string(level), 0);
    ASSERT_NE(parent, kTreeTop) << level;
    EXPECT_EQ(tree->Depth(parent), level);
  }
  EXPECT_EQ(tree->InsertNode(parent, true, false, {}, "too deep", 0), kTreeTop);
  // A macro still goes into the deepest group; nothing goes under a macro.
  const TreeNode item = tree->InsertNode(parent, false, false, {}, "m", 7);
  ASSERT_NE(item, kTreeTop);
  EXPECT_EQ(tree->InsertNode(item, false, false, {}, "under a macro", 8), kTreeTop);
  EXPECT_EQ(tree->FindItemByValue(7), item);
  // Five groups plus the item make six nodes. Deleting the outermost group removes all of them.
  EXPECT_EQ(tree->Count(), 6u);
  tree->DeleteNode(tree->Children(kTreeTop).front());
  EXPECT_EQ(tree->Count(), 0u);
}

TEST_F(TreeTest, MissingOrDamagedImageLeavesTheNodeWithoutOne) {
  test::TempDir dir;
  dir.Write("bad.png", "not a picture");
  // A missing path and an undecodable file both leave a null image, but the node is still
  // inserted.
  const TreeNode a = tree->InsertNode(kTreeTop, false, false, dir / "missing.png", "a", 1);
  const TreeNode b = tree->InsertNode(kTreeTop, false, false, dir / "bad.png", "b", 2);
  EXPECT_TRUE(tree->Record(a)->image.isNull());
  EXPECT_TRUE(tree->Record(b)->image.isNull());
  tree->grab();  // draws without them
}

TEST_F(TreeTest, SelectionIsReportedOnceUnlessRepeatsAreAsked) {
  const TreeNode a = tree->InsertNode(kTreeTop, false, false, {}, "a", 1);
  Click(a);
  Click(a);
  // Two clicks on the same node give one select message until repeat clicks are switched on.
  ASSERT_EQ(owner.Of(msg::kTreeSelect).size(), 1u);
  EXPECT_EQ(owner.Of(msg::kTreeSelect)[0], (test::Message{msg::kTreeSelect, 261, static_cast<std::intptr_t>(a)}));
  tree->SetReportRepeatClicks(true);
  Click(a);
  EXPECT_EQ(owner.Of(msg::kTreeSelect).size(), 2u);
  // Empty space: reported with node 0 by default, not when switched off.
  Click(kTreeTop);
  // Clicks on empty space report lParam 0. Once switched off, such a click adds nothing, so the
  // count stays at 3.
  EXPECT_EQ(owner.Of(msg::kTreeSelect).back().lParam, 0);
  tree->SetReportEmptyClicks(false);
  Click(kTreeTop);
  EXPECT_EQ(owner.Of(msg::kTreeSelect).size(), 3u);
  // The right button is reported on release, on a node or on nothing.
  Click(a, Qt::RightButton);
  // The right button is reported with the node under the cursor.
  EXPECT_EQ(owner.Of(msg::kTreeRClick).back().lParam, static_cast<std::intptr_t>(a));
}

TEST_F(TreeTest, DeleteIsReportedOnReleaseOnlyAndOtherKeysReachTheOwner) {
  tree->InsertNode(kTreeTop, false, true, {}, "a", 1);
  // Pressing Delete sends nothing, and the release sends one kTreeDeleteKey. Up is left
  // unaccepted, so Qt passes it on to the parent.
  Key(QEvent::KeyPress, Qt::Key_Delete);
  EXPECT_TRUE(owner.Of(msg::kTreeDeleteKey).empty());
  Key(QEvent::KeyRelease, Qt::Key_Delete);
  EXPECT_EQ(owner.Of(msg::kTreeDeleteKey).size(), 1u);
  QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
  QCoreApplication::sendEvent(tree, &up);
  EXPECT_FALSE(up.isAccepted());
}

TEST_F(TreeTest, DoubleClickTogglesAGroupAndIsReported) {
  const TreeNode g = tree->InsertNode(kTreeTop, true, false, {}, "g", 0);
  const TreeNode m = tree->InsertNode(g, false, false, {}, "m", 5);
  // A child of a collapsed group has an empty row rectangle. The double-click expands the group
  // and is reported once.
  EXPECT_TRUE(tree->RowRect(m).isEmpty());  // closed group
  const QPoint p = tree->RowRect(g).center();
  QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(p), tree->mapToGlobal(QPointF(p)), Qt::LeftButton,
                  Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(tree, &dbl);
  test::Pump();
  EXPECT_TRUE(tree->Record(g)->expanded);
  EXPECT_FALSE(tree->RowRect(m).isEmpty());
  EXPECT_EQ(owner.Of(msg::kTreeDblClick).size(), 1u);
}

TEST_F(TreeTest, ForEachChildWalksGroupsFirstAndStops) {
  const TreeNode g = tree->InsertNode(kTreeTop, true, false, {}, "g", 0);
  tree->InsertNode(g, false, false, {}, "inner", 1);
  tree->InsertNode(kTreeTop, false, false, {}, "Outer", 2);
  std::vector<std::string> seen;
  tree->ForEachChild(
      kTreeTop,
      [&](TreeNode, const CTreeCtrlEx::NodeRecord&, const std::string& text) {
        seen.push_back(text);
        return false;
      },
      true);
  // In a recursive walk, a group's children come before the group itself, followed by the later
  // siblings. Returning true stops the walk, and ForEachChild then returns true.
  EXPECT_EQ(seen, (std::vector<std::string>{"inner", "g", "Outer"}));
  int visited = 0;
  EXPECT_TRUE(tree->ForEachChild(
      kTreeTop, [&](TreeNode, const CTreeCtrlEx::NodeRecord&, const std::string&) { return ++visited == 1; }, false));
  EXPECT_EQ(visited, 1);
}

TEST_F(TreeTest, InsertAfterAndBeforeKeepsTheOrder) {
  const TreeNode a = tree->AppendItem(kTreeTop, false, {}, "a", 1, 0);
  const TreeNode c = tree->AppendItem(kTreeTop, false, {}, "c", 3, 0);
  const TreeNode b = tree->InsertAfter(a, true, false, {}, "b", 2, 0);
  const TreeNode first = tree->InsertAfter(a, false, true, {}, "first", 0, 0);
  // The resulting order shows b placed after a and first placed before it. b stays selected, and
  // NextVisible and PrevVisible follow the sibling order.
  EXPECT_EQ(tree->Children(kTreeTop), (std::vector<TreeNode>{first, a, b, c}));
  EXPECT_EQ(tree->Selected(), b);
  EXPECT_EQ(tree->NextVisible(b), c);
  EXPECT_EQ(tree->PrevVisible(b), a);
}

TEST_F(TreeTest, TheWheelScrollsALongTreeAndSelectionComesIntoView) {
  for (int i = 0; i < 2000; ++i) tree->AppendItem(kTreeTop, false, {}, "macro " + std::to_string(i), i + 1, 0);
  EXPECT_EQ(tree->FirstVisibleRow(), 0);
  QWheelEvent wheel(QPointF(50, 50), tree->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -240), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(tree, &wheel);
  // A wheel delta of -240, which is two notches of 120, moves the view down six rows: three per
  // notch.
  EXPECT_EQ(tree->FirstVisibleRow(), 6);
  const TreeNode last = tree->FindItemByValue(2000);
  tree->Select(last);
  // Selecting the last of 2000 items scrolls it into view, so its row rectangle is no longer
  // empty.
  EXPECT_FALSE(tree->RowRect(last).isEmpty());
  tree->grab();
}

TEST_F(TreeTest, HoverFollowsTheCursor) {
  const TreeNode a = tree->AppendItem(kTreeTop, false, {}, "a rather long macro name that does not fit", 1, 0);
  // The name is longer than the tip length of 10. A mouse move sets the hover, and a Leave event
  // resets it to kTreeTop.
  tree->SetTipLength(10);
  test::SendMouse(tree, QEvent::MouseMove, tree->RowRect(a).center(), Qt::NoButton);
  EXPECT_EQ(tree->Hovered(), a);
  QEvent leave(QEvent::Leave);
  QCoreApplication::sendEvent(tree, &leave);
  EXPECT_EQ(tree->Hovered(), kTreeTop);
}

}  // namespace
}  // namespace nimbrel
