/*
 * Holds the program's version as a string literal.
 */
#pragma once
#define SPRITE16_VERSION "1.0.0"
