// A Secret Service that never answers: it owns the service's name (or the
// name given as its argument) on the session bus and swallows every call
// made to it. Prints "ready" once the name is its own, then runs until it is
// killed.
#include <gio/gio.h>

#include <cstdio>

namespace {

GDBusMessage *Swallow(GDBusConnection *, GDBusMessage *message, gboolean incoming, gpointer) {
    if (incoming && g_dbus_message_get_message_type(message) == G_DBUS_MESSAGE_TYPE_METHOD_CALL) {
        g_object_unref(message);
        return nullptr; // no reply, not even an error
    }
    return message;
}

void Owned(GDBusConnection *, const gchar *, gpointer) {
    std::puts("ready");
    std::fflush(stdout);
}

void Lost(GDBusConnection *, const gchar *, gpointer loop) {
    g_main_loop_quit(static_cast<GMainLoop *>(loop));
}

} // namespace

int main(int argc, char **argv) {
    const char *name = argc > 1 ? argv[1] : "org.freedesktop.secrets";
    GError *error = nullptr;
    GDBusConnection *bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
    if (bus == nullptr) {
        std::fprintf(stderr, "no session bus: %s\n", error->message);
        return 1;
    }
    g_dbus_connection_add_filter(bus, &Swallow, nullptr, nullptr);
    GMainLoop *loop = g_main_loop_new(nullptr, FALSE);
    g_bus_own_name_on_connection(bus, name, G_BUS_NAME_OWNER_FLAGS_NONE, &Owned, &Lost, loop,
                                 nullptr);
    g_main_loop_run(loop);
    return 2;
}
