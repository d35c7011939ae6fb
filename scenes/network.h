// The network screen, opened with N on the title menu: whether phones on the local
// network may connect, this computer's addresses and port, the audience page's and the
// remote's QR codes, and the PIN. The switch (or L) turns the local network on and off,
// "新しいPIN" (or P) draws a new PIN; both save Network.ini and restart the server.
// Left and Right (or the address button) pick another address when there are several;
// "戻る" or Esc goes back to the menu.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/scene.h"
#include "kit/qr_code.h"
#include "settings/network_settings.h"
#include "web/web_server.h"
#include "widgets/button_rect.h"
#include "widgets/toggle_switch.h"

// The web server's options as Network.ini gives them: for the start of the program and
// for every start anew from this screen.
web::ServerOptions WebServerOptions(const NetworkSettings& network);

extern ButtonRect networkBackButton;
extern ButtonRect networkNewPinButton;
extern ButtonRect networkAddressButton;
// ON (value 1) / OFF (value 0).
extern ToggleSwitch networkLanSwitch;

class NetworkScreen : public BaseScene {
 public:
  explicit NetworkScreen(ISceneChanger* changer) : BaseScene(changer) {}
  void Initialize() override;
  void Finalize() override;
  void Update() override;
  void Draw() override;

 private:
  enum class Hover { kNothing, kBack, kNewPin, kAddress };

  void SetLan(bool on);
  void ChangePin();
  void RestartServer();
  // Reads the addresses again (an interface may have come or gone) and remakes the codes.
  void Refresh();
  void ShowAddress(std::size_t index);
  void DrawCodes() const;

  NetworkSettings network;
  std::vector<std::string> addresses;
  std::size_t addressIndex = 0;
  int port = 0;
  bool running = false;
  bool lanOn = false;
  std::string serverError;
  std::string audienceUrl;
  std::string remoteUrl;
  kit::QrCode audienceCode;
  kit::QrCode remoteCode;
  Hover hover = Hover::kNothing;
  bool leftWasDown = false;
  int framesSinceRefresh = 0;
};
