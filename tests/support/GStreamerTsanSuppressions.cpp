// Linked into the tests that run GStreamer graphs, so that their ThreadSanitizer builds report
// this program's races only.

// ThreadSanitizer sees no synchronisation inside GLib, GIO and GStreamer (not instrumented): the
// memory functions they call are not reported; races with this program's own code still are.
extern "C" const char* __tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so\n"
           "called_from_lib:libgobject-2.0.so\n"
           "called_from_lib:libgio-2.0.so\n"
           "called_from_lib:libgstreamer-1.0.so\n"
           "called_from_lib:libgstbase-1.0.so\n"
           "called_from_lib:libgstrtsp-1.0.so\n"
           "called_from_lib:libgstrtspserver-1.0.so\n"
           "called_from_lib:libgstrtp-1.0.so\n"
           "called_from_lib:libgstvideo-1.0.so\n"
           "called_from_lib:libgstapp-1.0.so\n"
           "called_from_lib:libproxy.so.1\n"
           // GStreamer's plug-ins (rtspsrc, the decoders, the muxer) likewise.
           "called_from_lib:gstreamer-1.0/libgstrtsp.so\n"
           "mutex:gstreamer-1.0/libgstrtsp.so\n"
           "called_from_lib:gstreamer-1.0/libgstlibav.so\n"
           "called_from_lib:gstreamer-1.0/libgstcoreelements.so\n"
           "called_from_lib:gstreamer-1.0/libgstrtpmanager.so\n"
           "called_from_lib:gstreamer-1.0/libgstmatroska.so\n"
           "called_from_lib:gstreamer-1.0/libgstudp.so\n";
}
