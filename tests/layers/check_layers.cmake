cmake_minimum_required(VERSION 3.25)
# Every #include "folder/..." of a library folder names a folder that the library depends on
# (directly or through others), and the logic folders include no widget header; the library
# graph below must match the CMakeLists.txt files. Run: cmake -DROOT=<source dir> -P this file.
set(layers
  "platform:"
  "common:platform"
  "device:common"
  "device/windows:device,config"
  "archive:common"
  "archive/windows:archive,report/windows"
  "methods:archive"
  "methods/windows:methods,config"
  "config:common"
  "exam:common"
  "chart:common"
  "chart/windows:chart"
  "report:chart"
  "report/windows:report"
  "main/windows:archive/windows,chart/windows,config,device/windows,exam,methods/windows,report/windows"
  "main:main/windows")
set(logic common device archive methods config exam chart report)

set(folders)
foreach(l ${layers})
  string(REPLACE ":" ";" parts "${l}")
  list(GET parts 0 f)
  list(LENGTH parts n)
  set(d "")
  if(n GREATER 1)
    list(GET parts 1 d)
    string(REPLACE "," ";" d "${d}")
  endif()
  set(deps_${f} ${d})
  list(APPEND folders ${f})
endforeach()

# The folders a folder may include: itself and all it depends on.
function(reach folder out)
  set(seen ${folder})
  set(todo ${folder})
  while(todo)
    list(POP_FRONT todo x)
    foreach(y ${deps_${x}})
      if(NOT y IN_LIST seen)
        list(APPEND seen ${y})
        list(APPEND todo ${y})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(faults 0)
foreach(f ${folders})
  reach(${f} allowed)
  file(GLOB sources ${ROOT}/${f}/*.cpp ${ROOT}/${f}/*.h)
  foreach(src ${sources})
    file(STRINGS ${src} lines REGEX "^#include ")
    foreach(line ${lines})
      if(line MATCHES "^#include \"(.+)/[^/]+\"")
        set(dir ${CMAKE_MATCH_1})
        if(NOT dir IN_LIST allowed)
          message(SEND_ERROR "${src}: ${line} reaches above its layer")
          math(EXPR faults "${faults}+1")
        endif()
      elseif(f IN_LIST logic AND line MATCHES "^#include <(QtWidgets|QWidget|QDialog|QLabel|QPushButton|QLineEdit|QCheckBox|QGroupBox|QTable|QToolButton|QApplication|QMessageBox|QSlider|QSpinBox|QRadioButton|QComboBox|QCalendarWidget|QPrintDialog|QFileDialog|QMainWindow|QFrame|QMenu)")
        message(SEND_ERROR "${src}: ${line} is a widget header in a logic library")
        math(EXPR faults "${faults}+1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} include(s) against the layers")
endif()
