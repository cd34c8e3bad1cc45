// The Global Controller Router dialog (template 112): the two routers that
// copy one controller of the master channel to another channel and port.
// Every change reaches g_routes and the live patch table at once.
#pragma once

#include <QDialog>
#include <array>

class QCheckBox;
class QComboBox;
class CMidiEngine;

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

  explicit CCcRouterDlg(CMidiEngine& engine, QWidget* parent = nullptr);

  const RouterControls& Router(int index) const { return m_routers[index]; }

 private:
  enum class Field { InChannel, OutChannel, Port, Controller, On };
  void OnChange(int router, Field field);

  CMidiEngine& m_engine;
  std::array<RouterControls, 2> m_routers;
};
