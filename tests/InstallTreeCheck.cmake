# The program folder as scripts/run stages it (cmake --install): the programs,
# their data and the folders the programs open their dialogs in are there.
# Run as: cmake -DBUILD_DIR=... -DSTAGE=... -P InstallTreeCheck.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${STAGE}"
                RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()
set(missing "")
foreach(file OlvoProcessor Bin/Tiralo data/sysdata.bin TS/SW.wav TS/ISW.wav)
  if(NOT EXISTS "${STAGE}/${file}" OR IS_DIRECTORY "${STAGE}/${file}")
    list(APPEND missing "${file}")
  endif()
endforeach()
foreach(folder AEQ IR)
  if(NOT IS_DIRECTORY "${STAGE}/${folder}")
    list(APPEND missing "${folder}/")
  endif()
endforeach()
file(REMOVE_RECURSE "${STAGE}")
if(missing)
  message(FATAL_ERROR "the install tree lacks: ${missing}")
endif()
