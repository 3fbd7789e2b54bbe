#pragma once

#include <gst/gst.h>

class CVideoRenderer;

// The GObject side of the player's video sink element, "vexovideosink": a GstVideoSink that
// implements GstVideoOverlay and hands everything it is asked to do to its CVideoRenderer (made
// with the element, deleted with it). It takes any raw video in system memory.
//
//   sink pad (any raw video) -> CVideoRenderer: conversion to BGRx -> video surface on the
//   window of set_window_handle (opened by the view's surface opener) | repaint of the view,
//   which paints the frame (Qt fallback)
//
// GstVideoOverlay: set_window_handle takes an X window id (0: none), set_render_rectangle the
// window's size in pixels (frames always fill the whole window; its position is ignored),
// expose shows the newest frame again. The element is registered by the program itself
// (RegisterVideoSinkElement), no plugin file needed.
//
// Threading: GStreamer's rules for sinks: caps, allocation queries and frames on the streaming
// thread, state changes and the overlay calls on the application's thread.

inline constexpr const char* kVideoSinkFactory = "vexovideosink";

// Registers "vexovideosink" with GStreamer once (later calls do nothing). Call after gst_init.
void RegisterVideoSinkElement();

// The renderer of a "vexovideosink" element; null for any other element.
CVideoRenderer* RendererOfVideoSink(GstElement* element);
