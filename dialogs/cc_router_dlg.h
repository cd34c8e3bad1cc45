// SPDX-License-Identifier: GPL-3.0-or-later
// The Global Controller Router dialog (template 112): the two routers that
// copy one controller of the master channel to another channel and port.
// Every change reaches g_routes and the live patch table at once.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class CLiveTableWriter;
class CControlLearner;

// Control ids; each control's object name is "id" and its number.
namespace CcRouterCtl {
inline constexpr int kExit = 1;
inline constexpr int kRouter1InChannel = 277;
inline constexpr int kRouter1OutChannel = 279;
inline constexpr int kRouter1Controller = 281;
inline constexpr int kRouter1Port = 283;
inline constexpr int kRouter1On = 285;
inline constexpr int kRouter2InChannel = 286;
inline constexpr int kRouter2OutChannel = 289;
inline constexpr int kRouter2Controller = 291;
inline constexpr int kRouter2Port = 292;
inline constexpr int kRouter2On = 293;
// "Learn" beside each router's controller: the next controller fills its
// number and In Ch.
inline constexpr int kRouter1Learn = 1281;
inline constexpr int kRouter2Learn = 1291;
}  // namespace CcRouterCtl

class CCcRouterDlg : public QDialog {
  Q_OBJECT
 public:
  // The controls of one router.
  struct RouterControls {
    QComboBox* inChannel = nullptr;
    QComboBox* outChannel = nullptr;
    QComboBox* port = nullptr;
    QComboBox* controller = nullptr;
    QCheckBox* on = nullptr;
  };

  explicit CCcRouterDlg(CLiveTableWriter& writer, QWidget* parent = nullptr);

  const RouterControls& Router(int index) const { return m_routers[index]; }
  CControlLearner* Learner() const { return m_learner; }

 private:
  enum class Field { InChannel, OutChannel, Port, Controller, On };
  void OnChange(int router, Field field);

  CLiveTableWriter& m_writer;
  std::array<RouterControls, 2> m_routers;
  CControlLearner* m_learner = nullptr;
};
