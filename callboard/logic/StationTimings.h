#pragma once

// How often the station's windows look at things, in milliseconds. The program runs with
// these values; tests run the windows with short ones and look at what happens, not at
// how long it took.
struct StationTimings
{
    // The frame: handheld commands and the exit request ("S_EXIT"); the first look waits
    // until the start-up work has settled.
    int exitFirstMs = 5000;
    int exitMs = 500;
    // The first look at the ticket machine's folder (the host link sets the next ones).
    int mergeFirstMs = 200;
    // The news band reads its text again.
    int newsMs = 60000;
    // The display: codes and the day list (a change notification also starts a pass).
    int listFirstMs = 500;
    int listMs = 2000;
    // The clock, the call panel's rotation and the web page's count.
    int clockMs = 1000;
    // The rule that keeps the display in front of other programs' windows.
    int foregroundMs = 1000;
    // The steps of the dialog that waits for the ticket machine's folder.
    int hostWaitStepMs = 1000;
};
