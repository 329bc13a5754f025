/* The C interface of UNLHA.DLL, the LZH archiver library. Plain C, so that any caller
   can take the function-pointer types from here. Texts are NUL-terminated UTF-8. */
#ifndef VELMORA_UNLHA_API_H
#define VELMORA_UNLHA_API_H

#if defined(__GNUC__)
#define UNLHA_EXPORT __attribute__((visibility("default")))
#else
#define UNLHA_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Runs one command ("u -r -x D:\OUT\DATA.LZH *.*"). Returns 0 on success, else one of
   the result codes (0x8005 disk full, 0x8006 read-only destination, ...). When size is
   not 0, a short text of what was done is written into output, NUL-terminated and
   never longer than size bytes in all. Calls from several threads run one at a time. */
UNLHA_EXPORT int Unlha(const char* command, char* output, unsigned long size);

/* Non-zero while a Unlha call runs (or waits to run) in any thread. */
UNLHA_EXPORT int UnLhaGetRunning(void);

/* The library version times 100: 100 for 1.00. */
UNLHA_EXPORT int UnLhaGetVersion(void);

/* Accepted for compatibility; the library never shows a window, so the mode changes
   nothing. Returns non-zero (success). */
UNLHA_EXPORT int UnLhaSetBackGroundMode(int backGroundMode);

/* Progress of a running Unlha call: the entry being written and the bytes of original
   data done so far out of the total of the call. */
typedef void (*UnLhaProgressCallback)(void* user, const char* fileName, unsigned long long done,
                                      unsigned long long total);

/* Registers the callback (NULL removes it). It is called on the thread that runs Unlha. */
UNLHA_EXPORT void UnLhaSetProgressCallback(UnLhaProgressCallback callback, void* user);

typedef int (*UnlhaFunction)(const char*, char*, unsigned long);
typedef int (*UnLhaGetRunningFunction)(void);
typedef int (*UnLhaGetVersionFunction)(void);
typedef int (*UnLhaSetBackGroundModeFunction)(int);
typedef void (*UnLhaSetProgressCallbackFunction)(UnLhaProgressCallback, void*);

#ifdef __cplusplus
}
#endif

#endif
