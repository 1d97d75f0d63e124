// Every renderer routine of the dispatch table, grouped by the family file that defines it.
// A renderer draws one component's body in its unrotated box (0, 0)-(w, h), reads the component
// and never changes it; the argument after the component is the table's constant for its type
// id, or the canvas clock t in seconds for an animated picture. The caller saves and restores
// the painter around the call. A family's file defines exactly its routines below (they start
// out drawing the placeholder); its own helpers stay in that file or in a header of its own.
#pragma once

#include <QPainter>
#include <string_view>

#include "engine/models/component.h"

namespace korvane {

// power_renderer.cpp
void paintPwr3ph(QPainter& p, const CompInstance& c);
void paintPwr1ph(QPainter& p, const CompInstance& c);
void paintGenerator(QPainter& p, const CompInstance& c);
void paintBattery(QPainter& p, const CompInstance& c);
void paintPsu(QPainter& p, const CompInstance& c);

// motor_renderer.cpp
void paintMotor(QPainter& p, const CompInstance& c, double t);

// load_renderer.cpp
void paintConveyor(QPainter& p, const CompInstance& c);
void paintFancoil(QPainter& p, const CompInstance& c, double t);
void paintTubularHeater(QPainter& p, const CompInstance& c);
void paintRoomHeater(QPainter& p, const CompInstance& c);
void paintAcUnit(QPainter& p, const CompInstance& c);

// bulb_renderer.cpp
void paintBulb(QPainter& p, const CompInstance& c);

// lighting_renderer.cpp
void paintLedTube(QPainter& p, const CompInstance& c);
void paintFluorescent(QPainter& p, const CompInstance& c, double t);
void paintInductiveBallast(QPainter& p, const CompInstance& c);
void paintFlStarter(QPainter& p, const CompInstance& c);

// socket_renderer.cpp
void paintSocket(QPainter& p, const CompInstance& c);
void paintOutlet(QPainter& p, const CompInstance& c);
void paintSocket3ph(QPainter& p, const CompInstance& c);

// indicator_renderer.cpp
void paintPb(QPainter& p, const CompInstance& c, std::string_view color);
void paintPbLed(QPainter& p, const CompInstance& c, std::string_view color);
void paintPilot(QPainter& p, const CompInstance& c, std::string_view color);
void paintBuzzer(QPainter& p, const CompInstance& c, double t);
void paintTowerLight(QPainter& p, const CompInstance& c, bool ac);
void paintStarterMotor(QPainter& p, const CompInstance& c);

// protection_renderer.cpp
void paintMcb1p(QPainter& p, const CompInstance& c);
void paintMcb2p(QPainter& p, const CompInstance& c);
void paintMcb3p(QPainter& p, const CompInstance& c);
void paintMcb4p(QPainter& p, const CompInstance& c);
void paintFuseNp(QPainter& p, const CompInstance& c, int poles);
void paintRcd2p(QPainter& p, const CompInstance& c);
void paintRcd3p(QPainter& p, const CompInstance& c);
void paintRcd4p(QPainter& p, const CompInstance& c);
void paintOlr(QPainter& p, const CompInstance& c);
void paintMccb(QPainter& p, const CompInstance& c, int poles);
void paintMpcb(QPainter& p, const CompInstance& c);
void paintSpd(QPainter& p, const CompInstance& c);

// switch_renderer.cpp
void paintSwitch1w(QPainter& p, const CompInstance& c);
void paintSwitch2w(QPainter& p, const CompInstance& c);
void paintSwitch4w2g(QPainter& p, const CompInstance& c);
void paintSwitchInter(QPainter& p, const CompInstance& c);
void paintKeycard(QPainter& p, const CompInstance& c);
void paintThermostat(QPainter& p, const CompInstance& c);
void paintCamswitch3ph(QPainter& p, const CompInstance& c);
void paintCamswitch1ph(QPainter& p, const CompInstance& c);
void paintFootswitch(QPainter& p, const CompInstance& c, bool normallyClosed);
void paintLimitswitch(QPainter& p, const CompInstance& c);
void paintMicroswitch(QPainter& p, const CompInstance& c);
void paintEstop(QPainter& p, const CompInstance& c);
void paintSelector(QPainter& p, const CompInstance& c);
void paintControlStation(QPainter& p, const CompInstance& c, double t);
void paintDisconnect(QPainter& p, const CompInstance& c);

// control_renderer.cpp
void paintContactor(QPainter& p, const CompInstance& c, std::string_view kind);
void paintAuxblock(QPainter& p, const CompInstance& c);
void paintRelay(QPainter& p, const CompInstance& c, bool dc);
void paintVfd(QPainter& p, const CompInstance& c);
void paintSolenoid(QPainter& p, const CompInstance& c, bool dc);
void paintSsr(QPainter& p, const CompInstance& c, std::string_view kind);
void paintAutoRelay(QPainter& p, const CompInstance& c);

// timer_renderer.cpp
void timerDelay(QPainter& p, const CompInstance& c, std::string_view kind);
void timerCyclic(QPainter& p, const CompInstance& c);
void timerImpulse(QPainter& p, const CompInstance& c);
void timerTimeSwitch(QPainter& p, const CompInstance& c);

// sensor_renderer.cpp
void paintProx(QPainter& p, const CompInstance& c, std::string_view kind);
void paintPhotoelectric(QPainter& p, const CompInstance& c, std::string_view kind);
void paintLevelsensor(QPainter& p, const CompInstance& c, bool normallyClosed);
void paintFloatswitch(QPainter& p, const CompInstance& c, bool normallyClosed);
void paintFloatlessRelay(QPainter& p, const CompInstance& c);
void paintPressureSw(QPainter& p, const CompInstance& c);
void paintRotaryPaddle(QPainter& p, const CompInstance& c);
void paintTempController(QPainter& p, const CompInstance& c);
void paintSafetyCurtain(QPainter& p, const CompInstance& c);

// meter_renderer.cpp
void paintPlcScreen(QPainter& p, const CompInstance& c);
void paintAmmeter(QPainter& p, const CompInstance& c);
void paintVoltmeter(QPainter& p, const CompInstance& c);
void paintEmeter(QPainter& p, const CompInstance& c, int phases);
void paintCt(QPainter& p, const CompInstance& c);

// monitor_renderer.cpp
void paintPhaseFailure(QPainter& p, const CompInstance& c);
void paintOvuv(QPainter& p, const CompInstance& c);
void paintAts3p(QPainter& p, const CompInstance& c);
void paintAts1p(QPainter& p, const CompInstance& c);

// conversion_renderer.cpp
void paintTransformer(QPainter& p, const CompInstance& c, bool stepUp);
void paintDcChopper(QPainter& p, const CompInstance& c);

// connector_renderer.cpp
void paintTerminal(QPainter& p, const CompInstance& c, std::string_view color);
void paintTermblock(QPainter& p, const CompInstance& c, int ways);
void paintWirenut(QPainter& p, const CompInstance& c, std::string_view color);
void paintRosette(QPainter& p, const CompInstance& c);
void paintEmptyPanel(QPainter& p, const CompInstance& c);
}  // namespace korvane
