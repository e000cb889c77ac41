// The arm demonstration: two solid boxes joined end to end, lit by light 0,
// whose base, shoulder and elbow joints turn by 5 degrees from the keyboard.
#pragma once

// Joint angles in degrees, multiples of 5 between -355 and 355; changed only
// by the key handlers below.
extern int demoBaseAngle;      // the whole arm about y
extern int demoShoulderAngle;  // the whole arm about z
extern int demoElbowAngle;     // the second box about z

// Light 0 fixed in eye space, lighting and the depth test. Called once, with
// the context current and the identity loaded.
void demoInit();
// Viewport and a 65 degree perspective looking down -z at the arm.
void demoResize(int width, int height);
// Draws the arm from the current angles and presents the frame.
void demoPaint();

// Key handlers: each turns one joint by 5 degrees, remainder by 360
// truncated toward zero.
void demoDecreaseShoulder();
void demoIncreaseShoulder();
void demoIncreaseElbow();
void demoDecreaseElbow();
void demoIncreaseBase();
void demoDecreaseBase();
