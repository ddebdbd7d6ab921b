-- The shape scene drawn by LOVE the way a new user would: one call per
-- shape each frame, filled circles of 24 segments or filled rectangles at
-- the same positions as the runner's draw event (bench/shapes/run.py).
-- Arguments: kind ("circles" or "rectangles"), count, frames to time.
-- Prints "fps <value>" and quits.
local kind, count, timed = "circles", 10000, 300
local warm = 30
local frame, started = 0, 0

function love.load(args)
    kind = args[1] or kind
    count = tonumber(args[2]) or count
    timed = tonumber(args[3]) or timed
end

function love.update()
    frame = frame + 1
    if frame == warm then
        started = love.timer.getTime()
    elseif frame == warm + timed then
        io.write(string.format("fps %.2f\n", timed / (love.timer.getTime() - started)))
        io.flush()
        love.event.quit()
    end
end

function love.draw()
    if kind == "circles" then
        love.graphics.setColor(1, 0, 0, 1)
        for i = 0, count - 1 do
            love.graphics.circle("fill", (i * 37) % 788 + 6, (i * 53) % 588 + 6, 6, 24)
        end
    else
        love.graphics.setColor(0, 0, 1, 1)
        for i = 0, count - 1 do
            local x, y = (i * 37) % 788 + 6, (i * 53) % 588 + 6
            love.graphics.rectangle("fill", x, y, 9, 7)
        end
    end
end
