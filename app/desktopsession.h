#pragma once

// What the program sets in its own environment before Qt starts, so that a
// desktop without a session bus or a runtime folder gets nothing written and
// nothing started by it, while a desktop that has them keeps its
// accessibility and input methods.

#include <QByteArray>

// The folder the login manager makes for the user, /run/user/<uid>.
QByteArray userRuntimeFolder();

// With XDG_RUNTIME_DIR unset, names userFolder when it is the user's own
// private folder (a folder, not a link, owned by the user, mode 0700), so
// that Qt need not make /tmp/runtime-<user>. With no session bus named in
// DBUS_SESSION_BUS_ADDRESS and none at $XDG_RUNTIME_DIR/bus, sets an address
// that opens nothing, so that libdbus does not start one. Call before the
// QApplication exists.
void avoidSessionSideEffects(const QByteArray &userFolder = userRuntimeFolder());
