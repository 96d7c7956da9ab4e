# The peer engine's side of bench_peer_scene (Godot 3, run headless by bench/peers/compare.py):
# the same scene as bench/PeerScene.h, built from the same numbers, stepped by 1/60 s (the runner
# passes --fixed-fps 60), and timed the same way: the wall time of `frames` frames after `warm`
# frames, per frame and per sprite. The render loop is off (--disable-render-loop): the server
# build has no renderer to draw with, so a frame is the update alone, the tweens, timers and
# transforms of every sprite.
#
#   godot3-server --path DIR --fixed-fps 60 --disable-render-loop -s peer_scene.gd sprites=200
extends SceneTree

const ACTION_EVERY = 4
const TIMER_EVERY = 10
const LOOP_SECONDS = 0.4
const TIMER_SECONDS = 0.1

var sprites = 200
var frames = 600
var warm = 120
var frame = 0
var started = 0
var firings = 0


func _init():
	for arg in OS.get_cmdline_args():
		var kv = arg.split("=")
		if kv.size() != 2:
			continue
		if kv[0] == "sprites":
			sprites = int(kv[1])
		elif kv[0] == "frames":
			frames = int(kv[1])
	var texture = _picture()
	var scene = Node2D.new()
	get_root().add_child(scene)
	for i in range(sprites):
		var s = Sprite.new()
		s.texture = texture
		var at = Vector2(8 + (i * 13) % 464, 8 + (i * 7) % 784)
		s.position = at
		scene.add_child(s)
		if i % ACTION_EVERY == 0:
			_move_and_fade(s, at)
		if i % TIMER_EVERY == 0:
			var t = Timer.new()
			t.wait_time = TIMER_SECONDS
			t.autostart = true
			t.connect("timeout", self, "_tick")
			s.add_child(t)


# A 16 x 16 opaque picture, as PeerScene.h makes it.
func _picture():
	var image = Image.new()
	image.create(16, 16, false, Image.FORMAT_RGBA8)
	image.lock()
	for i in range(256):
		var b = i * 4
		image.set_pixel(i % 16, i / 16, Color8((b * 7) % 256, 128, (255 - b) % 256, 255))
	image.unlock()
	var texture = ImageTexture.new()
	texture.create_from_image(image, 0)
	return texture


# Half the loop moving right and fading to 64, half moving back and fading in, for ever.
func _move_and_fade(s, at):
	var half = LOOP_SECONDS / 2
	var tween = Tween.new()
	tween.repeat = true
	s.add_child(tween)
	tween.interpolate_property(s, "position", at, at + Vector2(10, 0), half)
	tween.interpolate_property(s, "modulate:a", 1.0, 64.0 / 255.0, half)
	tween.interpolate_property(s, "position", at + Vector2(10, 0), at, half, Tween.TRANS_LINEAR, Tween.EASE_IN_OUT, half)
	tween.interpolate_property(s, "modulate:a", 64.0 / 255.0, 1.0, half, Tween.TRANS_LINEAR, Tween.EASE_IN_OUT, half)
	tween.start()


func _tick():
	firings += 1


func _idle(_delta):
	frame += 1
	if frame == warm:
		started = OS.get_ticks_usec()
	elif frame == warm + frames:
		var per_frame = float(OS.get_ticks_usec() - started) / frames
		print("peer sprites=%d us_per_frame=%.3f ns_per_sprite=%.3f timers_fired=%d" % [
			sprites, per_frame, per_frame * 1000.0 / sprites, firings])
		quit()
	return false
