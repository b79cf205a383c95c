// The capture library's string table: every user text that the library loads by its
// resource id. Texts are UTF-8; "\r" is a line break inside a text.
#pragma once

#include <QString>

// X(id, name, text)
#define VM_STRING_TABLE(X)                                                                       \
  X(65136, STimeout, " Таймаут !")                                                               \
  X(65137, SNoVideoSignal, " Нет видеосигнала !")                                                \
  X(65138, SCapture, " Видеозахват")                                                             \
  /* the "C" of "Cтоп-кадр" is a Latin letter */                                                 \
  X(65139, SCaptureStill, " Видеозахват, Cтоп-кадр")                                             \
  X(65140, SOutputToMonitor, " Вывод текущего кадра на ВКУ")                                     \
  X(65141, SInputFromFile, " Ввод из файла")                                                     \
  X(65142, SInputFromFileOutput, " Ввод из файла, вывод на ВКУ")                                 \
  X(65143, SWizardFirstStart,                                                                    \
    "Это первый запуск программы !\rПеред началом работы необходимо выбрать устройство "          \
    "телевизионного ввода-вывода и установить параметры буфера видеозаписи.")                    \
  X(65144, SWizardChooseDevice,                                                                  \
    "Для выбора модели видеопроцессора или цифровой камеры, а также файла микропрограммы, "       \
    "нажмите кнопку \"Далее\".")                                                                 \
  X(65145, SWizardNoDevices,                                                                     \
    "Программа не обнаружила ни одного доступного устройства телевизионного ввода-вывода !\r"     \
    "Для продолжения нажмите кнопку \"Далее\".")                                                 \
  X(65146, SWizardNoChoice,                                                                      \
    "Вы не выбрали ни одного устройства!\rВы сможете выбрать его позднее. Для этого используйте " \
    "пункт меню \"Видеопроцессор\".\rДля продолжения нажмите кнопку \"Далее\".")                 \
  X(65147, SWizardStorage, "Для установки параметров буфера видеозаписи\rнажмите кнопку \"Далее\".") \
  X(65148, SWizardReady,                                                                         \
    "Для начала работы с программой нажмите кнопку \"Далее\" для возврата к предыдущему пункту "  \
    "намите кнопку \"Назад\".")                                                                  \
  X(65157, SBadDeviceName, "Не правильное имя устройства или библиотеки !")                      \
  X(65158, SLibraryBindError, "Ошибка подключения библиотеки !")                                 \
  X(65159, SDriverLinkError, "Ошибка установки связи с драйвером !")                             \
  X(65160, SDmaConfigError, "Текущая конфигурация DMA буферов не поддерживается библиотекой !")  \
  X(65161, SFirmwareLoadError, "Ошибка загрузки микропрограммы !")                               \
  X(65162, SOk, "ОК")                                                                            \
  X(65163, SAccumMode, "Режим накопления")                                                       \
  X(65164, SAmplitude, "Ампл.")                                                                  \
  X(65165, SFrameRate, "fв")                                                                     \
  X(65166, SHertz, "Гц")                                                                         \
  X(65167, SLibraryName, "Vidmora")                                                              \
  X(65169, SFullFrame, "Полный кадр")                                                            \
  X(65170, SOddField, "1-е (нечетное) поле")                                                     \
  X(65171, SEvenField, "2-е (четное) поле")                                                      \
  X(65172, SBothFields, "1-е поле + 2-е поле")                                                   \
  X(65201, SProductName, "Библиотека Vidmora")                                                   \
  X(65205, SVersion, "Версия")                                                                   \
  X(65206, SAuthor, "Автор:")                                                                    \
  X(65207, SAuthors, "Авторы:")

// Each table row becomes an enumerator whose value is its resource id, for passing to LoadStr. The
// ids are not contiguous, with gaps such as between 65148 and 65157 and after 65172, so LoadStr
// searches by id rather than indexing. A name used twice fails to compile. An id used twice
// compiles, but LoadStr returns the first matching row's text.
enum StringId : int {
#define VM_STRING_ID(id, name, text) name = id,
  VM_STRING_TABLE(VM_STRING_ID)
#undef VM_STRING_ID
};

// The text of resource `id`; empty for an id the table does not hold.
QString LoadStr(int id);
