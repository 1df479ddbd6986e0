# cmake -DFFMPEG=PROGRAM -DFOLDER=DIR -P join_animations.cmake
#
# Joins the frames DIR/FMovieN/NNN.png drawn by morvane-draw-animations into
# the looping GIF files DIR/FMovieN.gif: one palette of the animation's own
# colours (palettegen), applied to every frame (paletteuse), 18 frames per
# second, repeated for ever (-loop 0).
foreach(number 1 2 3 4)
  set(frames ${FOLDER}/FMovie${number})
  set(gif ${FOLDER}/FMovie${number}.gif)
  execute_process(
    COMMAND ${FFMPEG} -nostdin -v error -y -framerate 18 -i ${frames}/%03d.png
            -filter_complex "split[a][b];[a]palettegen=stats_mode=full[p];[b][p]paletteuse=dither=sierra2_4a"
            -loop 0 -f gif ${gif}.part
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    file(REMOVE ${gif}.part)
    message(FATAL_ERROR "ffmpeg could not join the frames of ${frames} (${status})")
  endif()
  file(RENAME ${gif}.part ${gif})
endforeach()
