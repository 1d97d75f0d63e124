// One running application per user: a later launch hands its command line to the running one
// over the single-instance channel and ends; the first launch serves that channel.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "services/local_method_channel.h"

namespace korvane {

class DeepLinkSource;
class WindowsSingleInstance;

// The arguments as one command line, each argument holding white space in double quotes.
QString joinCommandLine(const QStringList& arguments);

// The user's private runtime folder ($XDG_RUNTIME_DIR, else a 0700 folder Qt creates and checks
// for this user); empty when none can be had.
QString privateRuntimeFolder();

// Where the channel's socket lives in a folder. With a login session id (Windows, where the
// socket is a named pipe in one namespace for every user) the name carries it, so that two
// sessions of the machine each have their own. That name is predictable, so it alone does not
// stop another user from creating it first: the channel serves a pipe only as the first creator
// of its name and sends a link only to a server running as this user.
QString channelSocketPath(const QString& folder, const QString& channelName,
                          const QString& sessionId = {});

struct InstanceClaim {
  enum class Outcome {
    HandedOver,  // another instance took the command line: this launch ends
    Serving,     // this launch serves the channel
    Alone,       // no channel could be served; the launch runs on without one
  };
  Outcome outcome = Outcome::Alone;
  std::unique_ptr<LocalMethodChannel> channel;  // set when serving
};

// Hands the command line ("onUri") to an instance serving the channel's socket in the folder, or
// serves it: a stale socket left by a crash is removed, and when another launch won the listen
// meanwhile the command line goes to that one. Without a folder the launch runs alone: a socket in
// a shared folder could be claimed first by another user, who would then receive the links.
InstanceClaim claimSingleInstance(const QString& runtimeFolder, const QString& commandLine);

// Starts the single-instance service on the channel: each handed-over link is logged by scheme
// and host (never the query, which may carry a one-time code) and offered to the link source.
void forwardHandedOverLinks(WindowsSingleInstance& service, MethodChannel& channel,
                            DeepLinkSource& links);

}  // namespace korvane
