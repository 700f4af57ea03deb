// The saver's own display: a black scene the size of the screen with the
// advertising picture centred on it, shown only through a round lens that
// glides diagonally over the screen and bounces off its edges, with a
// fanfare at every bounce when the music is on.
#include <cstring>

#include "dib/dib.h"
#include "frame/frame.h"
#include "password/password.h"
#include "reveal/reveal.h"

#define LENS_TIMER 200
#define LENS_STEP 3

WORD wSoundSwitch = 0;
WORD wProtectSwitch = 0;

/* The scene, from WM_CREATE to WM_DESTROY. */
static int16_t cxScreen, cyScreen;
static HDC hdcCreate;
static HDC hdcScene, hdcPicture;
static HBITMAP hbmScene;
static HGLOBAL hPicture;
static HPALETTE hpalScene, hpalPicture;
static HBITMAP hbmPicture;
static int16_t cxPicture, cyPicture;
static HBITMAP hbmSceneOld, hbmPictureOld;
static HPALETTE hpalSceneOld, hpalPictureOld;
static UINT wTimer;

/* The lens: top-left corner of its square, its directions (1: +3, 0: -3)
   and whether a bounce waits for its sound. Never reset. */
static int16_t xLens = 0, yLens = 0;
static WORD wDirX = 1, wDirY = 1;
static WORD wBounced = 0;

/* Sets the two switches from the saver's section of the settings file. */
void ReadSaverSettings(void) {
  wSoundSwitch = GetPrivateProfileInt(szSaverSection, "Sound", 0, szIniFile);
  wProtectSwitch =
      GetPrivateProfileInt(szSaverSection, szPWProtectedKey, 0, szIniFile);
}

/* Gives back every lock and every load of a resource. */
static void ReleaseResource(HGLOBAL hRes) {
  while (GlobalUnlock(hRes)) {
  }
  while (FreeResource(hRes)) {
  }
}

/* Makes a palette of the picture, selects it into hdc as a foreground
   palette, keeping the previous one in *phpalOld, and realises it. */
static HPALETTE SelectPicturePalette(HDC hdc, HPALETTE* phpalOld) {
  HPALETTE hpal;

  hpal = CreateDIBPalette(hPicture);
  if (!hpal) return NULL;
  *phpalOld = SelectPalette(hdc, hpal, FALSE);
  RealizePalette(hdc);
  return hpal;
}

/* Selects the previous palette back into hdc and deletes hpal. */
static void DeletePicturePalette(HDC hdc, HPALETTE hpal, HPALETTE hpalOld) {
  if (!hpal) return;
  SelectPalette(hdc, hpalOld, FALSE);
  DeleteObject(hpal);
}

/* Plays the fanfare to its end. */
static void PlayBounceSound(void) {
  HRSRC hRes;
  HGLOBAL hSound = NULL;
  LPCSTR lpSound = NULL;

  hRes = FindResource(hMainInstance, "FAN", "WAVE");
  if (hRes) hSound = LoadResource(hMainInstance, hRes);
  if (hSound) lpSound = (LPCSTR)LockResource(hSound);
  if (lpSound) sndPlaySound(lpSound, SND_MEMORY | SND_NODEFAULT);
  wBounced = 0;
  if (hSound) ReleaseResource(hSound);
}

/* Builds the scene: the picture centred on black, off the screen. */
static void CreateScene(HWND hwnd) {
  HRSRC hRes;
  BITMAP bm;

  Ctl3dRegister(hMainInstance);
  Ctl3dAutoSubclass(hMainInstance);
  LoadSaverStrings();
  ReadSaverSettings();
  wTimer = SetTimer(hwnd, LENS_TIMER, 1, NULL);

  cxScreen = (int16_t)GetSystemMetrics(SM_CXSCREEN);
  cyScreen = (int16_t)GetSystemMetrics(SM_CYSCREEN);
  hdcCreate = GetDC(hwnd);
  hdcScene = CreateCompatibleDC(hdcCreate);
  hdcPicture = CreateCompatibleDC(hdcCreate);
  hbmScene = CreateCompatibleBitmap(hdcCreate, cxScreen, cyScreen);

  hPicture = NULL;
  hRes = FindResource(hMainInstance, "ZEL", RT_BITMAP);
  if (hRes) hPicture = LoadResource(hMainInstance, hRes);
  if (hPicture) LockResource(hPicture);

  hpalScene = SelectPicturePalette(hdcScene, &hpalSceneOld);
  hpalPicture = SelectPicturePalette(hdcPicture, &hpalPictureOld);

  hbmPicture = DIBtoDDB(hPicture, hpalScene);
  if (!hbmPicture) return;
  memset(&bm, 0, sizeof(bm));
  GetObject(hbmPicture, sizeof(bm), &bm);
  cxPicture = bm.bmWidth;
  cyPicture = bm.bmHeight;

  hbmPictureOld = (HBITMAP)SelectObject(hdcPicture, hbmPicture);
  hbmSceneOld = (HBITMAP)SelectObject(hdcScene, hbmScene);
  BitBlt(hdcScene, 0, 0, cxScreen, cyScreen, NULL, 0, 0, BLACKNESS);
  BitBlt(hdcScene, cxScreen / 2 - cxPicture / 2, cyScreen / 2 - cyPicture / 2,
         cxPicture, cyPicture, hdcPicture, 0, 0, SRCCOPY);
}

/* Frees what CreateScene built. */
static void DestroyScene(HWND hwnd) {
  if (hPicture) ReleaseResource(hPicture);
  hPicture = NULL;

  if (hbmPictureOld) SelectObject(hdcPicture, hbmPictureOld);
  if (hbmPicture) DeleteObject(hbmPicture);
  if (hbmSceneOld) SelectObject(hdcScene, hbmSceneOld);
  if (hbmScene) DeleteObject(hbmScene);
  hbmPicture = hbmScene = hbmPictureOld = hbmSceneOld = NULL;

  DeletePicturePalette(hdcScene, hpalScene, hpalSceneOld);
  DeletePicturePalette(hdcPicture, hpalPicture, hpalPictureOld);
  hpalScene = hpalPicture = hpalSceneOld = hpalPictureOld = NULL;

  if (hdcPicture) DeleteDC(hdcPicture);
  if (hdcScene) DeleteDC(hdcScene);
  if (hdcCreate) ReleaseDC(hwnd, hdcCreate);
  hdcPicture = hdcScene = hdcCreate = NULL;

  Ctl3dUnregister(hMainInstance);
  if (wTimer) KillTimer(hwnd, LENS_TIMER);
  wTimer = 0;
}

/* The lens is a third of the screen wide. On a screen more than about
   three times as wide as it is high that square would be taller than the
   screen: every tick would bounce and the lens would never travel. There
   it is as high as the screen less two steps, so it moves between the top
   and bottom edges; the pen stays as wide as the square, and the black
   margin of 4 pixels still exceeds the step. */
static int16_t LensSize(void) {
  int16_t cxLens = (int16_t)(cxScreen / 3 + 10);
  int16_t cxMost = (int16_t)(cyScreen - 2 * LENS_STEP);

  if (cxMost > 0 && cxLens > cxMost) cxLens = cxMost;
  return cxLens;
}

/* One step of the lens: bounce, move, copy the square of the scene under it
   through a round mask to the screen, and play the fanfare after a bounce.
   Without a picture there is nothing to show, and the lens rests. */
void LensTick(HWND hwnd) {
  int16_t cxLens, cxPen;
  HDC hdc, hdcLens;
  HPALETTE hpalScreen, hpalScreenOld = NULL;
  HPALETTE hpalLens, hpalLensOld = NULL;
  HBITMAP hbmLens, hbmLensOld;
  HBRUSH hbrOld;
  HPEN hpenBlack, hpenOld;

  if (!hbmPicture) return;
  cxLens = LensSize();
  cxPen = cxLens;

  hdc = GetDC(hwnd);
  hpalScreen = SelectPicturePalette(hdc, &hpalScreenOld);

  hdcLens = CreateCompatibleDC(hdc);
  hbmLens = CreateCompatibleBitmap(hdc, cxLens, cxLens);
  hbmLensOld = (HBITMAP)SelectObject(hdcLens, hbmLens);
  hpalLens = SelectPicturePalette(hdcLens, &hpalLensOld);
  hbrOld = (HBRUSH)SelectObject(hdcLens, GetStockObject(NULL_BRUSH));
  hpenBlack = CreatePen(PS_SOLID, cxPen, RGB(0, 0, 0));
  hpenOld = (HPEN)SelectObject(hdcLens, hpenBlack);

  if (xLens > cxScreen - cxLens) {
    wDirX = 0;
    wBounced = 1;
  }
  if (xLens < 0) {
    wDirX = 1;
    wBounced = 1;
  }
  if (yLens > cyScreen - cxLens) {
    wDirY = 0;
    wBounced = 1;
  }
  if (yLens < 0) {
    wDirY = 1;
    wBounced = 1;
  }
  xLens = (int16_t)(xLens + (wDirX ? LENS_STEP : -LENS_STEP));
  yLens = (int16_t)(yLens + (wDirY ? LENS_STEP : -LENS_STEP));

  BitBlt(hdcLens, 0, 0, cxLens, cxLens, hdcScene, xLens, yLens, SRCCOPY);
  /* The pen is as wide as the square and centred on the outline: its stroke
     blacks out everything outside the circle, the null brush keeps the
     inside. */
  Ellipse(hdcLens, -cxPen / 2 + 4, -cxPen / 2 + 4, cxPen / 2 + cxLens - 4,
          cxPen / 2 + cxLens - 4);
  BitBlt(hdc, xLens, yLens, cxLens, cxLens, hdcLens, 0, 0, SRCCOPY);

  if (wSoundSwitch && wBounced) PlayBounceSound();

  DeletePicturePalette(hdc, hpalScreen, hpalScreenOld);
  DeletePicturePalette(hdcLens, hpalLens, hpalLensOld);
  SelectObject(hdcLens, hpenOld);
  DeleteObject(hpenBlack);
  SelectObject(hdcLens, hbrOld);
  SelectObject(hdcLens, hbmLensOld);
  DeleteObject(hbmLens);
  DeleteDC(hdcLens);
  ReleaseDC(hwnd, hdc);
}

LRESULT CALLBACK SCREENSAVERPROC(HWND hwnd, UINT msg, WPARAM wParam,
                                 LPARAM lParam) {
  switch (msg) {
    case WM_CREATE:
      CreateScene(hwnd);
      break;
    case WM_TIMER:
      LensTick(hwnd);
      break;
    case WM_DESTROY:
      DestroyScene(hwnd);
      break;
  }
  return DefaultSaverProc(hwnd, msg, wParam, lParam);
}
