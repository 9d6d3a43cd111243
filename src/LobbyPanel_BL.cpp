// The exported entry points of the applet live here once the host boundary exists.
