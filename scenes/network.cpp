#include "scenes/network.h"

#include <algorithm>
#include <cstdio>

#include "app/key_hold_frames.h"
#include "kit/kit.h"
#include "record/match_record.h"
#include "record/record_files.h"
#include "web/web_server.h"
#include "widgets/drawing_helpers.h"
#include "widgets/message_dialog.h"
#include "widgets/qr_picture.h"

// font size, image, hover image, x1, y1, x2, y2, width, height
ButtonRect networkBackButton = {20, 0, 0, 20, 444, 140, 474, 120, 30};
ButtonRect networkNewPinButton = {20, 0, 0, 430, 116, 610, 150, 180, 34};
ButtonRect networkAddressButton = {16, 0, 0, 230, 444, 410, 474, 180, 30};
ToggleSwitch networkLanSwitch = {0, -1, 20, "ON", "OFF", 430, 44, 180, 30};

namespace {

// The data pack's pages, as the program's start-up hands them to the server.
// Addresses come and go (Wi-Fi joined, a cable pulled): looked at again once a second.
constexpr int kRefreshFrames = 30;
// Each code's square, quiet zone included, and where the two stand.
constexpr int kCodeSide = 230;
constexpr int kCodeTop = 190;
constexpr int kAudienceCentreX = 165;
constexpr int kRemoteCentreX = 475;

const kit::Colour kWhite = kit::MakeColour(255, 255, 255);
const kit::Colour kYellow = kit::MakeColour(255, 255, 0);
const kit::Colour kGrey = kit::MakeColour(170, 170, 170);
const kit::Colour kPanel = kit::MakeColour(0, 0, 120);

// The server's message may hold anything; the window's font gets printable ASCII only.
std::string PrintableAscii(const std::string& text) {
  std::string out;
  for (const char c : text) out += c >= 0x20 && c < 0x7F ? c : '?';
  return out;
}

std::string PageUrl(const std::string& address, int port, const char* path) {
  return "http://" + address + ":" + std::to_string(port) + path;
}

void DrawCentredAt(int centreX, int y, const std::string& text, kit::Colour colour) {
  kit::DrawText(centreX - kit::GetTextWidth(text.c_str(), -1) / 2, y, text.c_str(), colour);
}

void DrawButton(const ButtonRect& button, const char* label, bool hovered) {
  FillButton(button, hovered ? kit::MakeColour(0, 52, 127) : kit::MakeColour(39, 39, 39), 1);
  FillButton(button, kWhite, 0);
  DrawButtonLabel(button, label, kWhite);
}

}  // namespace

void NetworkScreen::Initialize() {
  // The file is what the operator last chose; a missing one is made with a new PIN.
  network = LoadNetworkSettings();
  networkLanSwitch.value = network.lan ? 1 : 0;
  networkLanSwitch.hover = -1;
  hover = Hover::kNothing;
  // A button held down from the menu is no click here.
  leftWasDown = (kit::GetMouseButtons() & kit::kMouseLeft) != 0;
  addressIndex = 0;
  serverError.clear();
  // A server that could not start with the program (its ports all taken) is tried again
  // here, where the operator sees the outcome.
  if (!web::IsRunning()) {
    RestartServer();
  } else {
    Refresh();
  }
}

void NetworkScreen::Finalize() {}

void NetworkScreen::Refresh() {
  framesSinceRefresh = 0;
  running = web::IsRunning();
  port = web::Port();
  lanOn = running && web::LanOn();
  const std::string shown = addressIndex < addresses.size() ? addresses[addressIndex] : "";
  addresses = web::HostAddresses();
  // The address on show stays on show while the computer has it.
  const auto kept = std::find(addresses.begin(), addresses.end(), shown);
  ShowAddress(kept != addresses.end() ? static_cast<std::size_t>(kept - addresses.begin()) : 0);
}

void NetworkScreen::ShowAddress(std::size_t index) {
  addressIndex = index;
  audienceCode = {};
  remoteCode = {};
  audienceUrl.clear();
  remoteUrl.clear();
  if (!running) return;
  // With the local network off only this computer can connect: its pages are named in
  // text, and no code invites a phone to an address it cannot reach.
  if (!lanOn) {
    audienceUrl = PageUrl("127.0.0.1", port, "/");
    remoteUrl = PageUrl("127.0.0.1", port, "/remote");
    return;
  }
  if (addressIndex >= addresses.size()) return;
  audienceUrl = PageUrl(addresses[addressIndex], port, "/");
  remoteUrl = PageUrl(addresses[addressIndex], port, "/remote");
  audienceCode = kit::MakeQrCode(audienceUrl);
  remoteCode = kit::MakeQrCode(remoteUrl);
}

// The record a browser is given at most: years of matches are far less.
constexpr std::size_t kMatchesServedAtMost = 16 * 1024 * 1024;

web::ServerOptions WebServerOptions(const NetworkSettings& network) {
  web::ServerOptions options;
  options.lan = network.lan;
  options.port = network.port;
  options.pin = network.pin;
  options.readMatches = [](std::string& csv) {
    return record_files::ReadSmallFile(kMatchesFile, kMatchesServedAtMost, csv);
  };
  return options;
}

void NetworkScreen::RestartServer() {
  serverError = web::Start(WebServerOptions(network)) ? "" : PrintableAscii(web::LastError());
  Refresh();
}

void NetworkScreen::SetLan(bool on) {
  network.lan = on;
  networkLanSwitch.value = on ? 1 : 0;
  const bool saved = SaveNetworkSettings(network) == 0;
  // The choice takes effect now even when the file cannot keep it.
  RestartServer();
  if (!saved) {
    ShowMessageDialog("Network.iniを保存できませんでした。", "保存失敗", kDialogOk);
  }
}

void NetworkScreen::ChangePin() {
  const std::string pin = NewNetworkPin();
  if (pin.empty()) {
    ShowMessageDialog("乱数を得られず、PINを変えられませんでした。", "PIN", kDialogOk);
    return;
  }
  network.pin = pin;
  const bool saved = SaveNetworkSettings(network) == 0;
  RestartServer();
  if (!saved) {
    ShowMessageDialog("Network.iniを保存できませんでした。", "保存失敗", kDialogOk);
  }
}

void NetworkScreen::Update() {
  const bool leftDown = (kit::GetMouseButtons() & kit::kMouseLeft) != 0;
  const bool click = leftDown && !leftWasDown;
  leftWasDown = leftDown;
  int x = 0, y = 0;
  kit::GetMousePosition(&x, &y);

  if (++framesSinceRefresh >= kRefreshFrames) Refresh();

  hover = Hover::kNothing;
  if (IsInsideButton(networkBackButton, x, y) != 0) hover = Hover::kBack;
  if (IsInsideButton(networkNewPinButton, x, y) != 0) hover = Hover::kNewPin;
  if (addresses.size() > 1 && lanOn && IsInsideButton(networkAddressButton, x, y) != 0) {
    hover = Hover::kAddress;
  }

  if (KeyHoldFrames[kit::key::kEscape] == 1 || (click && hover == Hover::kBack)) {
    changer->ChangeScene(SceneId::Menu);
    return;
  }

  const std::uint8_t before = networkLanSwitch.value;
  UpdateToggleSwitch(networkLanSwitch, x, y, click ? 1 : 0);
  if (networkLanSwitch.value != before) {
    SetLan(networkLanSwitch.value == 1);
  } else if (KeyHoldFrames[kit::key::kL] == 1) {
    SetLan(!network.lan);
  }

  if (KeyHoldFrames[kit::key::kP] == 1 || (click && hover == Hover::kNewPin)) ChangePin();

  if (addresses.size() > 1 && lanOn) {
    const std::size_t count = addresses.size();
    if (KeyHoldFrames[kit::key::kRight] == 1 || (click && hover == Hover::kAddress)) {
      ShowAddress((addressIndex + 1) % count);
    } else if (KeyHoldFrames[kit::key::kLeft] == 1) {
      ShowAddress((addressIndex + count - 1) % count);
    }
  }
}

void NetworkScreen::DrawCodes() const {
  kit::SetFontSize(20);
  if (!running) {
    DrawTextCentredOnScreen("Webサーバーが動いていません。", 230, kYellow);
    if (!serverError.empty()) {
      kit::SetFontSize(16);
      DrawTextCentredOnScreen(serverError.c_str(), 260, kGrey);
    }
    return;
  }
  if (!lanOn) {
    DrawTextCentredOnScreen("ローカルネットワークはOFFです。", 200, kYellow);
    DrawTextCentredOnScreen("このコンピューターのブラウザーで開けます:", 240, kWhite);
    DrawTextCentredOnScreen(("観客用画面  " + audienceUrl).c_str(), 270, kWhite);
    DrawTextCentredOnScreen(("リモコン  " + remoteUrl).c_str(), 300, kWhite);
    DrawTextCentredOnScreen("スマートフォンから使うにはONにしてください (L)。", 350, kGrey);
    return;
  }
  if (audienceCode.size == 0 || remoteCode.size == 0) {
    DrawTextCentredOnScreen("このコンピューターのネットワークアドレスが", 230, kYellow);
    DrawTextCentredOnScreen("見つかりません。", 260, kYellow);
    return;
  }
  const struct {
    const kit::QrCode& code;
    const std::string& url;
    const char* caption;
    int centreX;
  } codes[] = {{audienceCode, audienceUrl, "観客用画面", kAudienceCentreX},
               {remoteCode, remoteUrl, "リモコン", kRemoteCentreX}};
  // One module size for both, so that they look alike.
  const int moduleSize =
      std::min(QrModuleSizeFor(audienceCode, kCodeSide), QrModuleSizeFor(remoteCode, kCodeSide));
  // The addresses line up below the larger code.
  const int urlY =
      kCodeTop +
      std::max(QrPictureSide(audienceCode, moduleSize), QrPictureSide(remoteCode, moduleSize)) + 4;
  for (const auto& c : codes) {
    const int side = QrPictureSide(c.code, moduleSize);
    kit::SetFontSize(20);
    DrawCentredAt(c.centreX, kCodeTop - 24, c.caption, kWhite);
    DrawQrPicture(c.code, c.centreX - side / 2, kCodeTop, moduleSize);
    kit::SetFontSize(16);
    DrawCentredAt(c.centreX, urlY, c.url, kWhite);
  }
}

void NetworkScreen::Draw() {
  kit::SetFontSize(24);
  DrawTextCentredOnScreen("ネットワーク", 6, kWhite);

  kit::DrawBox(20, 38, 620, 104, kPanel, true);
  kit::SetFontSize(20);
  kit::DrawText(36, 48, "ローカルネットワーク (L)", kWhite);
  DrawToggleSwitch(networkLanSwitch, kit::MakeColour(255, 51, 0), kWhite,
                   kit::MakeColour(32, 32, 32));
  kit::SetFontSize(16);
  kit::DrawText(36, 80,
                network.lan ? "同じネットワークのスマートフォンやタブレットから接続できます"
                            : "このコンピューターからだけ接続できます",
                kGrey);

  kit::DrawBox(20, 110, 620, 156, kPanel, true);
  kit::SetFontSize(28);
  kit::DrawFormattedText(36, 119, kYellow, "PIN %s",
                         network.pin.empty() ? "------" : network.pin.c_str());
  kit::SetFontSize(16);
  if (running) kit::DrawFormattedText(230, 115, kWhite, "ポート %d", port);
  if (addresses.empty()) {
    kit::DrawText(230, 135, "アドレスなし", kGrey);
  } else if (addresses.size() == 1) {
    kit::DrawText(230, 135, addresses[0].c_str(), kWhite);
  } else {
    // %d: MinGW checks the format as Windows' own printf, which lacks %zu.
    kit::DrawFormattedText(230, 135, kWhite, "%s ほか%d", addresses[0].c_str(),
                           static_cast<int>(addresses.size() - 1));
  }
  DrawButton(networkNewPinButton, "新しいPIN (P)", hover == Hover::kNewPin);

  DrawCodes();

  DrawButton(networkBackButton, "戻る (Esc)", hover == Hover::kBack);
  if (addresses.size() > 1 && lanOn) {
    char label[64];
    std::snprintf(label, sizeof label, "アドレス %zu/%zu (←→)", addressIndex + 1, addresses.size());
    DrawButton(networkAddressButton, label, hover == Hover::kAddress);
  }
  kit::SetFontSize(20);
}
