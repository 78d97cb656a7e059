/* A small XSMP session manager for the end-to-end tests, on libSM's manager half.
 *
 * Prints "SESSION_MANAGER=<address>" once it listens (local connections only), then one line
 * per thing a client does: "registered", "save-done 1" (or 0), "interact-request",
 * "restart-hint N", "closed". Reads commands, one a line, from the file named by its argument
 * (a FIFO the test writes to): "checkpoint-local", "checkpoint-both" (a save without shutdown,
 * of the local state or of both kinds), "shutdown" (a logout's save: both kinds, shutdown,
 * interaction allowed), "cancel" (the logout is cancelled), "save-complete", "die". A command
 * goes to the client registered last. Ends at end of input. */
#include <X11/ICE/ICElib.h>
#include <X11/SM/SMlib.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#define MAX_CONNS 16

static SmsConn client;
static IceConn conns[MAX_CONNS];
static int connCount;

static void Say(const char* line) {
  printf("%s\n", line);
  fflush(stdout);
}

static Status RegisterClient(SmsConn conn, SmPointer data, char* previousId) {
  (void)data;
  char* id = previousId ? previousId : SmsGenerateClientID(conn);
  SmsRegisterClientReply(conn, id);
  free(id);
  client = conn;
  Say("registered");
  return 1;
}

static void InteractRequest(SmsConn conn, SmPointer data, int dialogType) {
  (void)data;
  (void)dialogType;
  Say("interact-request");
  SmsInteract(conn);
}

static void InteractDone(SmsConn conn, SmPointer data, Bool cancelShutdown) {
  (void)conn;
  (void)data;
  Say(cancelShutdown ? "interact-done cancel" : "interact-done");
}

static void SaveYourselfRequest(SmsConn conn, SmPointer data, int saveType, Bool shutdown,
                                int interactStyle, Bool fast, Bool global) {
  (void)conn, (void)data, (void)saveType, (void)shutdown, (void)interactStyle, (void)fast,
      (void)global;
}

static void SaveYourselfPhase2Request(SmsConn conn, SmPointer data) {
  (void)data;
  SmsSaveYourselfPhase2(conn);
}

static void SaveYourselfDone(SmsConn conn, SmPointer data, Bool success) {
  (void)conn;
  (void)data;
  Say(success ? "save-done 1" : "save-done 0");
}

static void CloseConnection(SmsConn conn, SmPointer data, int count, char** reasons) {
  (void)data;
  SmFreeReasons(count, reasons);
  if (conn == client) client = NULL;
  Say("closed");
}

static void SetProperties(SmsConn conn, SmPointer data, int count, SmProp** props) {
  (void)conn;
  (void)data;
  for (int i = 0; i < count; ++i) {
    if (strcmp(props[i]->name, SmRestartStyleHint) == 0 && props[i]->num_vals == 1 &&
        props[i]->vals[0].length >= 1) {
      char line[64];
      snprintf(line, sizeof line, "restart-hint %d", *(unsigned char*)props[i]->vals[0].value);
      Say(line);
    }
    SmFreeProperty(props[i]);
  }
  free(props);
}

static void DeleteProperties(SmsConn conn, SmPointer data, int count, char** names) {
  (void)conn;
  (void)data;
  for (int i = 0; i < count; ++i) free(names[i]);
  free(names);
}

static void GetProperties(SmsConn conn, SmPointer data) {
  (void)data;
  SmsReturnProperties(conn, 0, NULL);
}

static Status NewClient(SmsConn conn, SmPointer data, unsigned long* mask, SmsCallbacks* cb,
                        char** failure) {
  (void)conn;
  (void)data;
  (void)failure;
  memset(cb, 0, sizeof *cb);
  cb->register_client.callback = RegisterClient;
  cb->interact_request.callback = InteractRequest;
  cb->interact_done.callback = InteractDone;
  cb->save_yourself_request.callback = SaveYourselfRequest;
  cb->save_yourself_phase2_request.callback = SaveYourselfPhase2Request;
  cb->save_yourself_done.callback = SaveYourselfDone;
  cb->close_connection.callback = CloseConnection;
  cb->set_properties.callback = SetProperties;
  cb->delete_properties.callback = DeleteProperties;
  cb->get_properties.callback = GetProperties;
  *mask = SmsRegisterClientProcMask | SmsInteractRequestProcMask | SmsInteractDoneProcMask |
          SmsSaveYourselfRequestProcMask | SmsSaveYourselfP2RequestProcMask |
          SmsSaveYourselfDoneProcMask | SmsCloseConnectionProcMask | SmsSetPropertiesProcMask |
          SmsDeletePropertiesProcMask | SmsGetPropertiesProcMask;
  return 1;
}

/* Only this machine's own users reach the test's sockets. */
static Bool AnyHost(char* hostname) {
  (void)hostname;
  return 1;
}

static void Command(const char* line) {
  if (!client) {
    Say("no-client");
    return;
  }
  if (strcmp(line, "checkpoint-local") == 0) {
    SmsSaveYourself(client, SmSaveLocal, 0, SmInteractStyleNone, 0);
  } else if (strcmp(line, "checkpoint-both") == 0) {
    SmsSaveYourself(client, SmSaveBoth, 0, SmInteractStyleNone, 0);
  } else if (strcmp(line, "shutdown") == 0) {
    SmsSaveYourself(client, SmSaveBoth, 1, SmInteractStyleAny, 0);
  } else if (strcmp(line, "cancel") == 0) {
    SmsShutdownCancelled(client);
  } else if (strcmp(line, "save-complete") == 0) {
    SmsSaveComplete(client);
  } else if (strcmp(line, "die") == 0) {
    SmsDie(client);
  } else {
    Say("unknown-command");
  }
}

/* A client that went away is reported by IceProcessMessages; the default handler would exit. */
static void IgnoreIoError(IceConn conn) {
  (void)conn;
}

int main(int argc, char** argv) {
  IceSetIOErrorHandler(IgnoreIoError);
  if (argc != 2) {
    fprintf(stderr, "usage: %s COMMAND-FIFO\n", argv[0]);
    return 2;
  }
  char error[256];
  if (!SmsInitialize("velmora-test", "1.0", NewClient, NULL, AnyHost, sizeof error, error)) {
    fprintf(stderr, "SmsInitialize: %s\n", error);
    return 1;
  }
  int listenCount = 0;
  IceListenObj* listeners = NULL;
  if (!IceListenForConnections(&listenCount, &listeners, sizeof error, error)) {
    fprintf(stderr, "IceListenForConnections: %s\n", error);
    return 1;
  }
  for (int i = 0; i < listenCount; ++i) IceSetHostBasedAuthProc(listeners[i], AnyHost);
  /* The local transport only. */
  int local = -1;
  for (int i = 0; i < listenCount && local < 0; ++i) {
    char* id = IceGetListenConnectionString(listeners[i]);
    if (strncmp(id, "local/", 6) == 0) {
      local = i;
      printf("SESSION_MANAGER=%s\n", id);
      fflush(stdout);
    }
    free(id);
  }
  if (local < 0) {
    fprintf(stderr, "no local transport\n");
    return 1;
  }
  /* Opened read-write: the FIFO never reports the end while we hold a writer ourselves. */
  const int commands = open(argv[1], O_RDWR | O_NONBLOCK);
  if (commands < 0) {
    perror(argv[1]);
    return 1;
  }
  char pending[256];
  size_t pendingLength = 0;
  for (;;) {
    struct pollfd fds[2 + MAX_CONNS];
    int n = 0;
    fds[n].fd = commands;
    fds[n++].events = POLLIN;
    fds[n].fd = IceGetListenConnectionNumber(listeners[local]);
    fds[n++].events = POLLIN;
    for (int i = 0; i < connCount; ++i) {
      fds[n].fd = IceConnectionNumber(conns[i]);
      fds[n++].events = POLLIN;
    }
    if (poll(fds, (nfds_t)n, -1) < 0) continue;
    if (fds[0].revents & POLLIN) {
      const ssize_t got =
          read(commands, pending + pendingLength, sizeof pending - 1 - pendingLength);
      if (got > 0) {
        pendingLength += (size_t)got;
        char* end;
        while ((end = memchr(pending, '\n', pendingLength))) {
          *end = '\0';
          if (strcmp(pending, "quit") == 0) return 0;
          Command(pending);
          const size_t used = (size_t)(end - pending) + 1;
          memmove(pending, end + 1, pendingLength - used);
          pendingLength -= used;
        }
      }
    }
    if (fds[1].revents & POLLIN) {
      IceAcceptStatus status;
      IceConn conn = IceAcceptConnection(listeners[local], &status);
      if (conn && connCount < MAX_CONNS) {
        while (IceConnectionStatus(conn) == IceConnectPending) IceProcessMessages(conn, NULL, NULL);
        if (IceConnectionStatus(conn) == IceConnectAccepted) {
          conns[connCount++] = conn;
        } else {
          IceCloseConnection(conn);
        }
      }
    }
    for (int i = 0; i < connCount; ++i) {
      if (!(fds[2 + i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      if (IceProcessMessages(conns[i], NULL, NULL) == IceProcessMessagesIOError) {
        if (client && SmsGetIceConnection(client) == conns[i]) {
          client = NULL;
          Say("closed");
        }
        IceSetShutdownNegotiation(conns[i], 0);
        IceCloseConnection(conns[i]);
        conns[i--] = conns[--connCount];
        /* The poll results no longer line up with the list: poll again. */
        break;
      }
    }
  }
}
