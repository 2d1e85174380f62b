#pragma once

// The road from process start to the login window; returns when the message loop ends.
int ProgramEntry();
