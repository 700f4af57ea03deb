// The password scramble: the one transform that turns a password into the
// form in which it is stored and compared. It keeps the length and yields
// only bytes a settings file can hold in a value (no control character, no
// blank, no "=", "[" or "]"). It hides a password from a glance at the
// settings file; it is no cipher.
#include "password/password.h"

/* The key of the first position of each pass, where no neighbour exists.
   Stored passwords depend on it: it must never change. 0xE5 takes every
   byte from 0x20 to 0x5F (digits, upper-case letters, most punctuation)
   to 0xA0 or above, where every result is accepted, so at the start of
   the forward pass that step is never skipped for such a password. */
#define SCRAMBLE_END_KEY 0xE5

BOOL ScrambleByte(LPBYTE lpByte, WORD wKey) {
  BYTE t;

  if (!lpByte) return FALSE;
  t = (BYTE)(*lpByte ^ LOBYTE(wKey));
  if (t >= 0x21 && t <= 0x7E) {
    if (t == '=' || t == '[' || t == ']') return FALSE;
  } else if (t != 0x91 && t != 0x92 && t < 0xA0) {
    return FALSE;
  }
  *lpByte = t;
  return TRUE;
}

void ScrambleString(LPSTR lpText) {
  LPBYTE p = (LPBYTE)lpText;
  int n, i;
  BYTE c;

  if (!p) return;
  n = lstrlen(lpText);
  if (n == 0) return;

  /* Forward: each position keyed by the length, its index and the byte
     already written before it. */
  for (i = 0; i < n; i++) {
    c = p[i];
    ScrambleByte(&c, (WORD)n);
    if (i == 0) {
      ScrambleByte(&c, SCRAMBLE_END_KEY);
    } else {
      ScrambleByte(&c, (WORD)i);
      ScrambleByte(&c, p[i - 1]);
    }
    p[i] = c;
  }
  if (n < 2) return;

  /* Backward: the same, keyed by the byte already written after it. */
  for (i = n - 1; i >= 0; i--) {
    c = p[i];
    ScrambleByte(&c, (WORD)n);
    if (i == n - 1) {
      ScrambleByte(&c, SCRAMBLE_END_KEY);
    } else {
      ScrambleByte(&c, (WORD)i);
      ScrambleByte(&c, p[i + 1]);
    }
    p[i] = c;
  }
}

/* Whether two scrambled passwords are the same, byte for byte. Both were
   upper-cased before they were scrambled, so letter case is already out
   of the way; the scrambled bytes are arbitrary, and two strings that
   differ only in the case of some byte come from different passwords. */
BOOL SamePassword(LPCSTR lpOne, LPCSTR lpOther) {
  const BYTE FAR* a = (const BYTE FAR*)(lpOne ? lpOne : "");
  const BYTE FAR* b = (const BYTE FAR*)(lpOther ? lpOther : "");

  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b;
}

void ScramblePassword(LPSTR lpText) {
  if (!lpText) return;
  AnsiUpper(lpText);
  ScrambleString(lpText);
}

void ClearPasswordText(LPSTR lpText, int cb) {
  volatile char* p = lpText;

  if (!p) return;
  while (cb-- > 0) *p++ = 0;
}
